{ Stand-in for the DdeMan unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (the DDE conversations and items). }
unit DdeMan;

{$mode delphi}

interface

uses
  Classes;

type
  TDDEClientConv = class(TComponent);
  TDDEClientItem = class(TComponent);
  TDDEServerConv = class(TComponent);
  TDDEServerItem = class(TComponent);

implementation

end.
