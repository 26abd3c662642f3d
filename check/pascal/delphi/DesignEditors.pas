{ Stand-in for Delphi 6 and later's DesignEditors, for the compile check of generated units: the
  property editor class as the real unit declares it, on the base class of DesignIntf. }
unit DesignEditors;

{$mode delphi}

interface

uses
  Classes, TypInfo, DesignIntf;

type
  TPropertyEditor = class(TBasePropertyEditor)
  public
    function GetComponent(Index: Integer): TPersistent;
    procedure Edit; virtual;
    function GetAttributes: TPropertyAttributes; virtual;
    function GetValue: string; virtual;
  end;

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

end.
