{ Stand-in for the DBLookup unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TDBLookupCombo as the LCL's TDBLookupComboBox; TDBLookupList, a grid in the VCL). }
unit DBLookup;

{$mode delphi}

interface

uses
  DBCtrls, DBGrids;

type
  TDBLookupCombo = class(TDBLookupComboBox);
  TDBLookupList = class(TCustomDBGrid);

implementation

end.
