{ Stand-in for the TabNotBk unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TTabbedNotebook). }
unit TabNotBk;

{$mode delphi}

interface

uses
  Controls;

type
  TTabbedNotebook = class(TCustomControl);

implementation

end.
