{ Stand-in for Delphi 6 and later's DesignIntf, for the compile check of generated units: what the
  real unit declares there and the generated unit takes from it (the property attributes, the base
  class of property editors and RegisterPropertyEditor). The editor class itself is in
  DesignEditors, as in Delphi. }
unit DesignIntf;

{$mode delphi}

interface

uses
  Classes, TypInfo;

type
  TPropertyAttribute = (paValueList, paSubProperties, paDialog, paMultiSelect, paAutoUpdate,
    paSortList, paReadOnly, paRevertable, paFullWidthName, paVolatileSubProperties, paVCL,
    paNotNestable, paDisplayReadOnly, paCustomDropDown, paValueEditable);
  TPropertyAttributes = set of TPropertyAttribute;

  TBasePropertyEditor = class(TInterfacedObject)
  end;

  TPropertyEditorClass = class of TBasePropertyEditor;

procedure RegisterPropertyEditor(PropertyType: PTypeInfo; ComponentClass: TClass;
  const PropertyName: string; EditorClass: TPropertyEditorClass);

implementation

procedure RegisterPropertyEditor(PropertyType: PTypeInfo; ComponentClass: TClass;
  const PropertyName: string; EditorClass: TPropertyEditorClass);
begin
end;

end.
