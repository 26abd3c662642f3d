{ Uses a component the way the form designer does, with the LCL's no-GUI widget set:
  - creates it with an owner on a root (a data module, or for a control, which a data module does
    not stream, a windowed control that stands in for the form);
  - reads every published property through TypInfo, as the Object Inspector does, and compares
    the component's own ones with the defaults its description gives;
  - streams the root out (binary, and as .lfm text) and reads it back into a fresh root, with the
    values as created, with every property changed and with every property set to its empty
    value ('', 0, False, [], the first enumeration value); every value must come back.
  Each case is registered by a small unit of its own (made by the test from the description):
  its class and what the description says of each property. The program prints one line per
  case, "case NAME: ok" or "case NAME: FAIL", followed by what went wrong, and ends with exit code
  1 when a case failed. Memory left unfreed is reported by heaptrc (built with -gh). }
unit DesignerView;

{$mode delphi}{$H+}

interface

uses
  SysUtils, Classes, TypInfo, Controls, Forms;

type
  TExpectations = procedure;

{ Registers a case: the class to create and a procedure that states, through the calls below,
  what its description says of its properties. }
procedure AddCase(const Name: string; AClass: TComponentClass; Expectations: TExpectations);
{ A property of type Info whose default is Value (a typed constant of that type, Size bytes). }
procedure Expect(const PropName: string; Info: PTypeInfo; const Value; Size: Integer);
{ A property of type Info with no default: a fresh component holds the type's empty value. }
procedure ExpectEmpty(const PropName: string; Info: PTypeInfo);
{ A property the designer must not see: an array property. }
procedure ExpectUnpublished(const PropName: string);
{ A class that a reference property may name: the changed value names a sibling of this class. }
procedure RegisterReferenceClass(AClass: TComponentClass);

{ Runs the registered case named Only, or every case when Only is ''; the number of cases that
  failed. }
function RunCases(const Only: string): Integer;

implementation

type
  TValueKind = (vkNone, vkOrd, vkFloat, vkStr, vkRef);
  TValue = record
    Kind: TValueKind;
    Ord: Int64;
    Flt: Extended;
    Str: RawByteString;
  end;

  TExpectation = record
    PropName: string;
    Info: PTypeInfo;
    Value: TValue;
    CanPublish: Boolean; { the type can be published }
  end;

  TCase = record
    Name: string;
    AClass: TComponentClass;
    Expectations: TExpectations;
  end;

var
  Cases: array of TCase;
  Expected: array of TExpectation;
  Failures: TStringList;

procedure Fail(const Text: string);
begin
  Failures.Add(Text);
end;

procedure AddCase(const Name: string; AClass: TComponentClass; Expectations: TExpectations);
begin
  SetLength(Cases, Length(Cases) + 1);
  Cases[High(Cases)].Name := Name;
  Cases[High(Cases)].AClass := AClass;
  Cases[High(Cases)].Expectations := Expectations;
  RegisterClass(AClass);
end;

procedure RegisterReferenceClass(AClass: TComponentClass);
begin
  if GetClass(AClass.ClassName) = nil then
    RegisterClass(AClass);
end;

{ --- values ------------------------------------------------------------------------------ }

function IsAnsiKind(Kind: TTypeKind): Boolean;
begin
  Result := Kind in [tkSString, tkLString, tkAString];
end;

function SignExtend(V: Int64; Info: PTypeInfo): Int64;
begin
  Result := V;
  if Info^.Kind in [tkInteger, tkEnumeration, tkBool] then
    case GetTypeData(Info)^.OrdType of
      otSByte: Result := ShortInt(V);
      otSWord: Result := SmallInt(V);
      otSLong: Result := LongInt(V);
    end;
end;

{ The value of a typed constant of type Info. }
function ValueOfConst(Info: PTypeInfo; const Value; Size: Integer): TValue;
begin
  Result.Kind := vkNone;
  Result.Ord := 0;
  Result.Flt := 0;
  Result.Str := '';
  case Info^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkSet, tkInt64, tkQWord:
      begin
        Result.Kind := vkOrd;
        if Size > SizeOf(Int64) then
          Size := SizeOf(Int64);
        Move(Value, Result.Ord, Size);
        Result.Ord := SignExtend(Result.Ord, Info);
      end;
    tkFloat:
      begin
        Result.Kind := vkFloat;
        case GetTypeData(Info)^.FloatType of
          ftSingle: Result.Flt := PSingle(@Value)^;
          ftDouble: Result.Flt := PDouble(@Value)^;
          ftExtended: Result.Flt := PExtended(@Value)^;
          ftComp: Result.Flt := PComp(@Value)^;
          ftCurr: Result.Flt := PCurrency(@Value)^;
        end;
      end;
    tkSString:
      begin
        Result.Kind := vkStr;
        Result.Str := PShortString(@Value)^;
      end;
    tkLString, tkAString:
      begin
        Result.Kind := vkStr;
        Result.Str := PAnsiString(@Value)^;
      end;
    tkWString:
      begin
        Result.Kind := vkStr;
        Result.Str := UTF8Encode(PWideString(@Value)^);
      end;
    tkUString:
      begin
        Result.Kind := vkStr;
        Result.Str := UTF8Encode(PUnicodeString(@Value)^);
      end;
    tkClass:
      begin
        Result.Kind := vkRef;
        if PPointer(@Value)^ <> nil then
          Result.Str := TComponent(PPointer(@Value)^).Name;
      end;
  end;
end;

function EmptyValueOf(Info: PTypeInfo): TValue;
var
  TD: PTypeData;
begin
  Result.Kind := vkNone;
  Result.Ord := 0;
  Result.Flt := 0;
  Result.Str := '';
  case Info^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool:
      begin
        Result.Kind := vkOrd;
        TD := GetTypeData(Info);
        { the first value of a range that does not hold 0 }
        if (TD^.OrdType <> otULong) and (TD^.MinValue > 0) then
          Result.Ord := TD^.MinValue;
      end;
    tkSet, tkInt64, tkQWord: Result.Kind := vkOrd;
    tkFloat: Result.Kind := vkFloat;
    tkSString, tkLString, tkAString, tkWString, tkUString: Result.Kind := vkStr;
    tkClass: Result.Kind := vkRef;
  end;
end;

function ReadValue(Instance: TObject; P: PPropInfo): TValue;
var
  Obj: TObject;
begin
  Result := EmptyValueOf(P^.PropType);
  case P^.PropType^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkSet:
      Result.Ord := GetOrdProp(Instance, P);
    tkInt64, tkQWord:
      Result.Ord := GetInt64Prop(Instance, P);
    tkFloat:
      Result.Flt := GetFloatProp(Instance, P);
    tkSString, tkLString, tkAString:
      Result.Str := GetStrProp(Instance, P);
    tkWString, tkUString:
      Result.Str := UTF8Encode(GetUnicodeStrProp(Instance, P));
    tkClass:
      begin
        Obj := GetObjectProp(Instance, P);
        if Obj is TComponent then
          Result.Str := TComponent(Obj).Name
        else if Obj <> nil then
          Result.Str := '(' + Obj.ClassName + ')';
      end;
  end;
end;

procedure WriteValue(Instance: TObject; P: PPropInfo; const V: TValue; Root: TComponent);
begin
  case P^.PropType^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkSet:
      SetOrdProp(Instance, P, V.Ord);
    tkInt64, tkQWord:
      SetInt64Prop(Instance, P, V.Ord);
    tkFloat:
      SetFloatProp(Instance, P, V.Flt);
    tkSString, tkLString, tkAString:
      SetStrProp(Instance, P, V.Str);
    tkWString, tkUString:
      SetUnicodeStrProp(Instance, P, UTF8Decode(V.Str));
    tkClass:
      if V.Str = '' then
        SetObjectProp(Instance, P, nil)
      else
        SetObjectProp(Instance, P, Root.FindComponent(V.Str));
  end;
end;

function SameValue(const A, B: TValue): Boolean;
begin
  Result := (A.Kind = B.Kind) and (A.Ord = B.Ord) and (A.Flt = B.Flt) and (A.Str = B.Str);
end;

function ValueText(Info: PTypeInfo; const V: TValue): string;
begin
  case V.Kind of
    vkOrd:
      case Info^.Kind of
        tkEnumeration, tkBool: Result := GetEnumName(Info, V.Ord);
        tkSet: Result := SetToString(Info, LongInt(V.Ord), True);
        tkChar, tkWChar: Result := '#' + IntToStr(V.Ord);
      else
        Result := IntToStr(V.Ord);
      end;
    vkFloat: Result := FloatToStr(V.Flt);
    vkStr: Result := '''' + V.Str + '''';
    vkRef:
      if V.Str = '' then
        Result := 'nil'
      else
        Result := V.Str;
  else
    Result := '(not a value)';
  end;
end;

{ The value a user would change Info's value V to. }
function ChangedValue(Info: PTypeInfo; const V: TValue; Root: TComponent; const PropName: string): TValue;
var
  TD: PTypeData;
  Min, Max: Int64;
  Sibling: TComponent;
  RefClass: TClass;
begin
  Result := V;
  TD := GetTypeData(Info);
  case Info^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool:
      begin
        Min := TD^.MinValue;
        Max := TD^.MaxValue;
        if TD^.OrdType = otULong then
        begin
          Min := Cardinal(TD^.MinValue);
          Max := Cardinal(TD^.MaxValue);
        end;
        if V.Ord < Max then
          Result.Ord := V.Ord + 1
        else
          Result.Ord := Min;
      end;
    tkSet:
      { the base type's first element in or out }
      Result.Ord := V.Ord xor (Int64(1) shl GetTypeData(TD^.CompType)^.MinValue);
    tkInt64, tkQWord:
      Result.Ord := V.Ord + 1;
    tkFloat:
      if TD^.FloatType = ftComp then
        Result.Flt := V.Flt + 2
      else
        Result.Flt := V.Flt + 1.25;
    tkSString, tkLString, tkAString, tkWString, tkUString:
      Result.Str := V.Str + ' changed';
    tkClass:
      begin
        RefClass := TD^.ClassType;
        if RefClass.InheritsFrom(TComponent) then
        begin
          RegisterReferenceClass(TComponentClass(RefClass));
          Sibling := Root.FindComponent('Ref' + PropName);
          if Sibling = nil then
          begin
            Sibling := TComponentClass(RefClass).Create(Root);
            Sibling.Name := 'Ref' + PropName;
          end;
          Result.Str := Sibling.Name;
        end;
      end;
  end;
end;

{ --- properties ---------------------------------------------------------------------------- }

type
  TPropInfos = array of PPropInfo;

{ The published properties the class itself declares (not its ancestors'). }
function OwnProperties(AClass: TClass): TPropInfos;
var
  PD: PPropData;
  I: Integer;
begin
  PD := PClassData(GetTypeData(AClass.ClassInfo))^.PropertyTable;
  SetLength(Result, PD^.PropCount);
  for I := 0 to PD^.PropCount - 1 do
    Result[I] := PD^.Prop[I];
end;

function FindOwn(const Props: TPropInfos; const Name: string): PPropInfo;
var
  P: PPropInfo;
begin
  Result := nil;
  for P in Props do
    if SameText(P^.Name, Name) then
      Exit(P);
end;

{ Properties that take part in the round trips: everything but the About entry, which the unit
  never stores, and events. }
function RoundTripped(P: PPropInfo): Boolean;
begin
  Result := not SameText(P^.Name, 'About') and (P^.PropType^.Kind <> tkMethod);
end;

{ Types whose properties the designer and the streaming system can handle. }
function Publishable(Info: PTypeInfo): Boolean;
var
  TD: PTypeData;
  Base: PTypeData;
begin
  case Info^.Kind of
    tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkInt64, tkQWord, tkFloat,
    tkSString, tkLString, tkAString, tkWString, tkUString, tkClass, tkMethod, tkVariant,
    tkInterface:
      Result := True;
    tkSet:
      begin
        TD := GetTypeData(Info);
        Base := GetTypeData(TD^.CompType);
        Result := (TD^.CompType^.Kind in [tkEnumeration, tkInteger]) and (Base^.MinValue >= 0) and
          (Base^.MaxValue <= 31);
      end;
  else
    Result := False;
  end;
end;

{ --- streaming ---------------------------------------------------------------------------- }

type
  { The no-GUI widget set makes no forms (it has no screen): a windowed control stands in for the
    form, and streams what a form streams: the components it owns that are not controls, then its
    controls. }
  TFormRoot = class(TWinControl)
  protected
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  end;

procedure TFormRoot.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  if Root = Self then
    for I := 0 to ComponentCount - 1 do
      if not Components[I].HasParent then
        Proc(Components[I]);
  inherited GetChildren(Proc, Root);
end;

function NewRoot(AClass: TComponentClass): TComponent;
begin
  if AClass.InheritsFrom(TControl) then
    Result := TFormRoot.Create(nil)
  else
    Result := TDataModule.CreateNew(nil);
  Result.Name := 'Root';
end;

{ Streams Root out and into a fresh root, through the .lfm text when AsText; the text, when
  asked, for the report. }
function RoundTrip(Root: TComponent; AClass: TComponentClass; AsText: Boolean; out LfmText: string): TComponent;
var
  Binary, Back: TMemoryStream;
  Text: TStringStream;
begin
  LfmText := '';
  Binary := TMemoryStream.Create;
  Back := TMemoryStream.Create;
  Text := TStringStream.Create('');
  try
    Binary.WriteComponent(Root);
    Binary.Position := 0;
    ObjectBinaryToText(Binary, Text);
    LfmText := Text.DataString;
    if AsText then
    begin
      Text.Position := 0;
      ObjectTextToBinary(Text, Back);
    end
    else
      Back.CopyFrom(Binary, 0);
    Back.Position := 0;
    Result := NewRoot(AClass);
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

{ --- a case ------------------------------------------------------------------------------- }

const
  ComponentName = 'Component1';

function CreateOn(Root: TComponent; AClass: TComponentClass): TComponent;
begin
  Result := AClass.Create(Root);
  Result.Name := ComponentName;
  if Result is TControl then
    TControl(Result).Parent := TWinControl(Root);
end;

function ExpectationOf(const Name: string): Integer;
var
  I: Integer;
begin
  for I := 0 to High(Expected) do
    if SameText(Expected[I].PropName, Name) then
      Exit(I);
  Result := -1;
end;

{ Reads every published property of C, inherited ones too, as the Object Inspector lists them. }
procedure ReadEveryProperty(C: TComponent);
var
  List: PPropList;
  Count, I: Integer;
begin
  Count := GetPropList(C, List);
  try
    for I := 0 to Count - 1 do
      try
        if List^[I]^.PropType^.Kind <> tkMethod then
          ReadValue(C, List^[I]);
      except
        on E: Exception do
          Fail(Format('%s: reading it raises %s: %s', [List^[I]^.Name, E.ClassName, E.Message]));
      end;
  finally
    FreeMem(List);
  end;
end;

{ Streams the root out and back; every own property of the component must come back as it was. }
procedure CheckRoundTrip(const Stage: string; Root: TComponent; AClass: TComponentClass; const Props: TPropInfos);
var
  AsText: Boolean;
  Fresh, Copy: TComponent;
  P: PPropInfo;
  Was, Now: TValue;
  Lfm, Way: string;
  Lost: Boolean;
begin
  for AsText in [False, True] do
  begin
    if AsText then
      Way := 'as .lfm text'
    else
      Way := 'binary';
    Fresh := nil;
    Lost := False;
    try
      try
        Fresh := RoundTrip(Root, AClass, AsText, Lfm);
        Copy := Fresh.FindComponent(ComponentName);
        if not (Copy is AClass) then
        begin
          Fail(Format('%s, %s: the component did not come back', [Stage, Way]));
          Lost := True;
        end
        else
          for P in Props do
            if RoundTripped(P) then
            begin
              Was := ReadValue(Root.FindComponent(ComponentName), P);
              Now := ReadValue(Copy, P);
              if not SameValue(Was, Now) then
              begin
                Fail(Format('%s, %s: %s was %s, comes back %s',
                  [Stage, Way, P^.Name, ValueText(P^.PropType, Was), ValueText(P^.PropType, Now)]));
                Lost := True;
              end;
            end;
      except
        on E: Exception do
        begin
          Fail(Format('%s, %s: streaming raises %s: %s', [Stage, Way, E.ClassName, E.Message]));
          Lost := True;
        end;
      end;
    finally
      Fresh.Free;
    end;
    if Lost and (Lfm <> '') and not AsText then
      Fail('  the form as text:' + LineEnding + Lfm);
  end;
end;

{ Sets every round-tripped own property of the component to the value Pick gives, and checks that
  it took the value before the root is streamed. }
type
  TPick = (pkChanged, pkEmpty);

procedure SetEvery(const Stage: string; Root: TComponent; const Props: TPropInfos; Pick: TPick);
var
  C: TComponent;
  P: PPropInfo;
  V, Got: TValue;
begin
  C := Root.FindComponent(ComponentName);
  for P in Props do
    if RoundTripped(P) then
      try
        if Pick = pkChanged then
          V := ChangedValue(P^.PropType, ReadValue(C, P), Root, P^.Name)
        else
          V := EmptyValueOf(P^.PropType);
        WriteValue(C, P, V, Root);
        Got := ReadValue(C, P);
        if not SameValue(V, Got) then
          Fail(Format('%s: %s set to %s reads %s',
            [Stage, P^.Name, ValueText(P^.PropType, V), ValueText(P^.PropType, Got)]));
      except
        on E: Exception do
          Fail(Format('%s: setting %s raises %s: %s', [Stage, P^.Name, E.ClassName, E.Message]));
      end;
end;

procedure CheckDefaults(C: TComponent; const Props: TPropInfos);
var
  E: TExpectation;
  P: PPropInfo;
  Got: TValue;
begin
  for E in Expected do
  begin
    P := GetPropInfo(C, E.PropName);
    if not E.CanPublish then
    begin
      if P <> nil then
        Fail(Format('%s is published: the designer cannot show or stream a property of its type',
          [E.PropName]));
      Continue;
    end;
    P := FindOwn(Props, E.PropName);
    if P = nil then
    begin
      Fail(Format('%s is not published', [E.PropName]));
      Continue;
    end;
    try
      Got := ReadValue(C, P);
      if not SameValue(Got, E.Value) then
        Fail(Format('%s is %s on a new component; its default is %s',
          [E.PropName, ValueText(P^.PropType, Got), ValueText(P^.PropType, E.Value)]));
    except
      on X: Exception do
        Fail(Format('%s: reading it raises %s: %s', [E.PropName, X.ClassName, X.Message]));
    end;
  end;
  { a published property the description does not hold: only the About entry }
  for P in Props do
    if (ExpectationOf(P^.Name) < 0) and not SameText(P^.Name, 'About') then
      Fail(Format('%s is published but is no property of the description', [P^.Name]));
end;

procedure RunCase(const K: TCase);
var
  Root: TComponent;
  C: TComponent;
  Props: TPropInfos;
begin
  SetLength(Expected, 0);
  K.Expectations();
  Props := OwnProperties(K.AClass);
  Root := nil;
  try
    try
      Root := NewRoot(K.AClass);
      C := CreateOn(Root, K.AClass);
      if (C is TControl) and ((TControl(C).Width = 0) or (TControl(C).Height = 0)) then
        Fail(Format('a new control is %d x %d pixels', [TControl(C).Width, TControl(C).Height]));
      ReadEveryProperty(C);
      CheckDefaults(C, Props);
      if Failures.Count = 0 then
      begin
        CheckRoundTrip('as created', Root, K.AClass, Props);
        SetEvery('changed', Root, Props, pkChanged);
        CheckRoundTrip('changed', Root, K.AClass, Props);
        SetEvery('empty', Root, Props, pkEmpty);
        CheckRoundTrip('empty', Root, K.AClass, Props);
      end;
    except
      on E: Exception do
        Fail(Format('%s: %s', [E.ClassName, E.Message]));
    end;
  finally
    Root.Free;
  end;
end;

function RunCases(const Only: string): Integer;
var
  K: TCase;
  I: Integer;
begin
  Result := 0;
  for K in Cases do
  begin
    if (Only <> '') and (K.Name <> Only) then
      Continue;
    Failures.Clear;
    RunCase(K);
    if Failures.Count = 0 then
      WriteLn('case ', K.Name, ': ok')
    else
    begin
      Inc(Result);
      WriteLn('case ', K.Name, ': FAIL');
      for I := 0 to Failures.Count - 1 do
        WriteLn('  ', Failures[I]);
    end;
  end;
  SetLength(Expected, 0);
  SetLength(Cases, 0);
end;

{ --- expectations ------------------------------------------------------------------------- }

procedure AddExpectation(const PropName: string; Info: PTypeInfo; const V: TValue; IsPublished: Boolean);
begin
  SetLength(Expected, Length(Expected) + 1);
  Expected[High(Expected)].PropName := PropName;
  Expected[High(Expected)].Info := Info;
  Expected[High(Expected)].Value := V;
  Expected[High(Expected)].CanPublish := IsPublished;
end;

procedure Expect(const PropName: string; Info: PTypeInfo; const Value; Size: Integer);
begin
  if Publishable(Info) then
    AddExpectation(PropName, Info, ValueOfConst(Info, Value, Size), True)
  else
    AddExpectation(PropName, Info, EmptyValueOf(Info), False);
end;

procedure ExpectEmpty(const PropName: string; Info: PTypeInfo);
begin
  AddExpectation(PropName, Info, EmptyValueOf(Info), Publishable(Info));
end;

procedure ExpectUnpublished(const PropName: string);
begin
  AddExpectation(PropName, nil, EmptyValueOf(TypeInfo(Integer)), False);
end;

initialization
  Failures := TStringList.Create;

finalization
  Failures.Free;

end.
