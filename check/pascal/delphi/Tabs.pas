{ Stand-in for the Tabs unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TTabSet). }
unit Tabs;

{$mode delphi}

interface

uses
  Controls;

type
  TTabSet = class(TCustomControl);

implementation

end.
