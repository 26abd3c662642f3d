{ Stand-in for the Mask unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TMaskEdit, TCustomMaskEdit; the LCL's MaskEdit has both). }
unit Mask;

{$mode delphi}

interface

uses
  MaskEdit;

type
  TCustomMaskEdit = MaskEdit.TCustomMaskEdit;
  TMaskEdit = MaskEdit.TMaskEdit;

implementation

end.
