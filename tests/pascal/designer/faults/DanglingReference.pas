{ A reference to another component that never asks to be told when that component is freed: the
  property then points to freed memory, and the form's next save reads it. }
unit DanglingReference;

{$mode delphi}

interface

uses
  Classes;

type
  TDanglingReference = class(TComponent)
  private
    FBuddy: TComponent;
  published
    property Buddy: TComponent read FBuddy write FBuddy;
  end;

implementation

end.
