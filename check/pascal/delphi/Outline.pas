{ Stand-in for the Outline unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TOutline). }
unit Outline;

{$mode delphi}

interface

uses
  Grids;

type
  TOutline = class(TCustomGrid);

implementation

end.
