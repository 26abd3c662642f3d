{ Stand-in for the Report unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TReport). }
unit Report;

{$mode delphi}

interface

uses
  Classes;

type
  TReport = class(TComponent);

implementation

end.
