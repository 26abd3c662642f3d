program HoldingCheck;

{ What the generator promises of its components beyond what the designer's view program
  (check/pascal/DesignerView.pas) looks at in any component: NoteBox (a TComponent that owns a
  Font and Lines, refers to a Buddy component and fires OnChange) fires OnChange once for every
  real change; Badge (a TGraphicControl with a default Caption) keeps its Caption when dropped.
  Each check prints "ok: ..." or "FAIL: ..."; the exit code is 1 when one failed. }

{$mode delphi}{$H+}

uses
  Interfaces, Forms, SysUtils, Classes, TypInfo, Graphics, Controls, NoteBox, Badge;

type
  { The root a form designer streams: a data module with a published handler. }
  TRoot = class(TDataModule)
  public
    Calls: Integer;
  published
    procedure NoteChanged(Sender: TObject);
  end;

  { A windowed root for the control. }
  TControlRoot = class(TWinControl);

var
  Failures: Integer = 0;

procedure TRoot.NoteChanged(Sender: TObject);
begin
  Inc(Calls);
end;

function Check(Ok: Boolean; const What: string): Boolean;
begin
  if Ok then
    WriteLn('ok: ', What)
  else
  begin
    WriteLn('FAIL: ', What);
    Inc(Failures);
  end;
  Result := Ok;
end;

function NewRoot: TRoot;
begin
  Result := TRoot.CreateNew(nil);
  Result.Name := 'Root';
end;

{ Every real change fires OnChange once: through the owned objects' own OnChange (their Set
  procedure, Assign, adds no second call) and through the Set procedure of the reference, which
  fires only for a value that differs. }
procedure CheckOnChange;
var
  Root: TRoot;
  B: TNoteBox;
  Sibling: TComponent;
  F: TFont;
  S: TStringList;

  function Fired(Before: Integer): Integer;
  begin
    Result := Root.Calls - Before;
  end;

var
  Before: Integer;
begin
  Root := NewRoot;
  Sibling := nil;
  try
    B := TNoteBox.Create(Root);
    B.Name := 'Note1';
    Sibling := TComponent.Create(Root);
    Sibling.Name := 'Sibling';
    B.OnChange := Root.NoteChanged;
    Before := Root.Calls;
    B.Lines.Add('a note');
    Check(Fired(Before) = 1, 'Lines.Add fires OnChange once (' + IntToStr(Fired(Before)) + ')');
    Before := Root.Calls;
    B.Font.Size := B.Font.Size + 3;
    Check(Fired(Before) = 1, 'changing Font.Size fires OnChange once (' + IntToStr(Fired(Before)) + ')');
    Before := Root.Calls;
    B.Buddy := Sibling;
    Check(Fired(Before) = 1, 'setting Buddy fires OnChange once (' + IntToStr(Fired(Before)) + ')');
    Before := Root.Calls;
    B.Buddy := Sibling;
    Check(Fired(Before) = 0, 'setting the same Buddy again does not fire OnChange (' + IntToStr(Fired(Before)) + ')');
    S := TStringList.Create;
    try
      S.Add('one');
      S.Add('two');
      Before := Root.Calls;
      B.Lines := S;
      Check(Fired(Before) = 1, 'assigning Lines fires OnChange once (' + IntToStr(Fired(Before)) + ')');
    finally
      S.Free;
    end;
    F := TFont.Create;
    try
      F.Size := 30;
      Before := Root.Calls;
      B.Font := F;
      Check(Fired(Before) = 1, 'assigning Font fires OnChange once (' + IntToStr(Fired(Before)) + ')');
    finally
      F.Free;
    end;
  finally
    Root.Free;
  end;
end;

{ A control with a default Caption keeps it when dropped: csSetCaption is out of its ControlStyle. }
procedure CheckCaption;
var
  Root: TComponent;
  G: TBadge;
begin
  Root := TControlRoot.Create(nil);
  try
    G := TBadge.Create(Root);
    Check(not (csSetCaption in G.ControlStyle), 'a control with a default Caption leaves out csSetCaption');
    G.Name := 'Badge1';
    Check(G.Caption = 'Badge', 'naming the control keeps its default Caption (' + G.Caption + ')');
  finally
    Root.Free;
  end;
end;

procedure Run(const Name: string; Part: TProcedure);
begin
  try
    Part();
  except
    on E: Exception do
      Check(False, Name + ' raised ' + E.ClassName + ': ' + E.Message);
  end;
end;

begin
  Application.Initialize;
  RegisterClasses([TNoteBox, TBadge, TComponent]);
  Run('OnChange', CheckOnChange);
  Run('Caption', CheckCaption);
  if Failures > 0 then
    ExitCode := 1;
end.
