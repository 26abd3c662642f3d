{ Stand-in for the MPlayer unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TMediaPlayer). }
unit MPlayer;

{$mode delphi}

interface

uses
  Controls;

type
  TMediaPlayer = class(TCustomControl);

implementation

end.
