{ Stand-in for the OleCtnrs unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TOleContainer). }
unit OleCtnrs;

{$mode delphi}

interface

uses
  Controls;

type
  TOleContainer = class(TCustomControl);

implementation

end.
