program HoldingCheck;

{ Objects, references and events held by generated components, used as the IDE uses them.

  NoteBox (a TComponent) owns a Font and Lines, refers to a Buddy component and fires OnChange;
  Badge (a TGraphicControl) re-publishes its ancestor's Font and OnClick. Each check prints
  "ok: ..." or "FAIL: ..."; the exit code is 1 when one failed. A check that finds a part
  missing skips what depends on it rather than touch freed or missing memory. }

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

  { Reaches the protected fire method and the ancestor's own Font. }
  TNoteBoxAccess = class(TNoteBox);
  TControlAccess = class(TControl);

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

{ Streams Root out and into a fresh root of the same class, through the .lfm text when AsText. }
function RoundTrip(Root: TComponent; AsText: Boolean): TComponent;
var
  Binary, Back: TMemoryStream;
  Text: TStringStream;
begin
  Binary := TMemoryStream.Create;
  Back := TMemoryStream.Create;
  Text := TStringStream.Create('');
  try
    Binary.WriteComponent(Root);
    Binary.Position := 0;
    if AsText then
    begin
      ObjectBinaryToText(Binary, Text);
      Text.Position := 0;
      ObjectTextToBinary(Text, Back);
    end
    else
      Back.CopyFrom(Binary, 0);
    Back.Position := 0;
    if Root is TRoot then
      Result := NewRoot
    else
    begin
      Result := TControlRoot.Create(nil);
      Result.Name := 'Root';
    end;
    try
      Back.ReadComponent(Result);
    except
      Result.Free;
      raise;
    end;
  finally
    Text.Free;
    Back.Free;
    Binary.Free;
  end;
end;

const
  Streams: array[Boolean] of string = ('binary', '.lfm text');

procedure CheckOwned;
var
  Root: TRoot;
  Back: TComponent;
  B, B2: TNoteBox;
  F: TFont;
  S: TStringList;
  AsText: Boolean;
begin
  Root := NewRoot;
  try
    B := TNoteBox.Create(Root);
    B.Name := 'Note1';
    if not Check(B.Font <> nil, 'Font exists after Create') then
      Exit;
    if not Check(B.Lines <> nil, 'Lines exists after Create') then
      Exit;
    F := TFont.Create;
    F.Size := 14;
    F.Name := 'Courier';
    B.Font := F;
    Check(B.Font <> F, 'assigning a font keeps the component''s own font object');
    F.Free;
    Check((B.Font.Size = 14) and (B.Font.Name = 'Courier'), 'the assigned font is copied and the other may be freed');
    S := TStringList.Create;
    S.Add('alpha');
    S.Add('beta, gamma');
    B.Lines := S;
    S.Free;
    Check((B.Lines.Count = 2) and (B.Lines[1] = 'beta, gamma'), 'assigned lines are copied');
    for AsText := False to True do
    begin
      Back := RoundTrip(Root, AsText);
      try
        B2 := Back.FindComponent('Note1') as TNoteBox;
        Check(B2.Font.Size = 14, 'Font.Size streams out and back (' + Streams[AsText] + ')');
        Check(B2.Lines.Text = B.Lines.Text, 'Lines streams out and back with its strings (' + Streams[AsText] + ')');
      finally
        Back.Free;
      end;
    end;
  finally
    Root.Free;
  end;
end;

procedure CheckReference;
var
  Root: TRoot;
  Back: TComponent;
  B, B2: TNoteBox;
  Sibling, Outside: TComponent;
begin
  Root := NewRoot;
  try
    B := TNoteBox.Create(Root);
    B.Name := 'Note1';
    Sibling := TComponent.Create(Root);
    Sibling.Name := 'Sibling';
    B.Buddy := Sibling;
    Back := RoundTrip(Root, True);
    try
      B2 := Back.FindComponent('Note1') as TNoteBox;
      Check((B2.Buddy <> nil) and (B2.Buddy.Name = 'Sibling'), 'Buddy streams as a reference to its component');
    finally
      Back.Free;
    end;
    Sibling.Free;
    Check(B.Buddy = nil, 'freeing the referenced component on the same root sets Buddy to nil');
    Outside := TComponent.Create(nil);
    B.Buddy := Outside;
    Outside.Free;
    if not Check(B.Buddy = nil, 'freeing a referenced component of another owner sets Buddy to nil') then
      Exit;
    Back := RoundTrip(Root, False);
    try
      B2 := Back.FindComponent('Note1') as TNoteBox;
      Check((B2 <> nil) and (B2.Buddy = nil), 'the root still streams, with no Buddy, after it was freed');
    finally
      Back.Free;
    end;
  finally
    Root.Free;
  end;
end;

procedure CheckEvent;
var
  Root: TRoot;
  Back: TComponent;
  B, B2: TNoteBox;
  AsText: Boolean;
begin
  Root := NewRoot;
  try
    B := TNoteBox.Create(Root);
    B.Name := 'Note1';
    TNoteBoxAccess(B).DoChange;
    B.OnChange := Root.NoteChanged;
    TNoteBoxAccess(B).DoChange;
    Check(Root.Calls = 1, 'DoChange calls the handler once it is assigned');
    for AsText := False to True do
    begin
      Back := RoundTrip(Root, AsText);
      try
        B2 := Back.FindComponent('Note1') as TNoteBox;
        Check(Assigned(B2.OnChange) and (TMethod(B2.OnChange).Data = Pointer(Back)) and
          (TMethod(B2.OnChange).Code = TRoot.MethodAddress('NoteChanged')),
          'the handler assigned on the root streams out and back (' + Streams[AsText] + ')');
      finally
        Back.Free;
      end;
    end;
  finally
    Root.Free;
  end;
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

procedure CheckRepublished;
var
  Root, Back: TComponent;
  G, G2: TBadge;
begin
  Root := TControlRoot.Create(nil);
  try
    Root.Name := 'Root';
    G := TBadge.Create(Root);
    G.Name := 'Badge1';
    G.Parent := TWinControl(Root);
    Check((GetPropInfo(G, 'Font') <> nil) and (GetPropInfo(G, 'OnClick') <> nil), 'Font and OnClick are published');
    if not Check(GetObjectProp(G, 'Font') = TControlAccess(G).Font,
      'the published Font is the font the control paints with') then
      Exit;
    G.Font.Size := 20;
    Back := RoundTrip(Root, True);
    try
      G2 := Back.FindComponent('Badge1') as TBadge;
      Check(TControlAccess(G2).Font.Size = 20, 'the re-published Font streams out and back');
    finally
      Back.Free;
    end;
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
  Run('owned objects', CheckOwned);
  Run('references', CheckReference);
  Run('events', CheckEvent);
  Run('re-published members', CheckRepublished);
  Run('OnChange', CheckOnChange);
  Run('Caption', CheckCaption);
  if Failures > 0 then
    ExitCode := 1;
end.
