{ Stand-in for the compile check of generated units: the message box of the About procedure. }
unit Dialogs;

{$mode delphi}

interface

procedure ShowMessage(const Msg: string);

implementation

procedure ShowMessage(const Msg: string);
begin
end;

end.
