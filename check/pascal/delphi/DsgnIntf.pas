{ Stand-in for the DsgnIntf of Delphi 1-5, for the compile check of generated units: the property
  editor class, its attributes and the registration, all of which that unit declares. }
unit DsgnIntf;

{$mode delphi}

interface

uses
  Classes, TypInfo;

type
  TPropertyAttribute = (paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate,
    paSortList, paReadOnly, paRevertable);
  TPropertyAttributes = set of TPropertyAttribute;

  TPropertyEditor = class
  public
    function GetComponent(Index: Integer): TPersistent;
    procedure Edit; virtual;
    function GetAttributes: TPropertyAttributes; virtual;
    function GetValue: string; virtual;
  end;

  TPropertyEditorClass = class of TPropertyEditor;

procedure RegisterPropertyEditor(PropertyType: PTypeInfo; ComponentClass: TClass;
  const PropertyName: string; EditorClass: TPropertyEditorClass);

implementation

function TPropertyEditor.GetComponent(Index: Integer): TPersistent;
begin
  Result := nil;
end;

procedure TPropertyEditor.Edit;
begin
end;

function TPropertyEditor.GetAttributes: TPropertyAttributes;
begin
  Result := [paRevertable];
end;

function TPropertyEditor.GetValue: string;
begin
  Result := '';
end;

procedure RegisterPropertyEditor(PropertyType: PTypeInfo; ComponentClass: TClass;
  const PropertyName: string; EditorClass: TPropertyEditorClass);
begin
end;

end.
