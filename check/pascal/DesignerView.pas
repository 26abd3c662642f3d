{ Uses a component the way the form designer does, with the LCL's no-GUI widget set:
  - creates it with an owner on a root (a data module, or for a control, which a data module does
    not stream, a windowed control that stands in for the form);
  - reads every published property through TypInfo, as the Object Inspector does (an object the
    component owns, such as a Font or Lines, with the properties or strings it holds), and compares
    the component's own ones with the defaults its description gives;
  - streams the root out (binary, and as .lfm text) and reads it back into a fresh root, with the
    values as created, with every property changed and with every property set to its empty
    value ('', 0, False, [], the first enumeration value); every value must come back. An owned
    object is changed in place, as the Object Inspector edits it: its strings, or every plain
    property it publishes; its empty value is a list of no strings (other objects stay as they
    are).
  - holds what it holds as the designer needs: a default directive is the value a new component
    has; an object it owns is created with it, and an object assigned to the property is copied
    into it (the caller keeps and frees its own); a component it refers to may be freed, on the
    root or elsewhere, and the property then reads nil; a handler of the root assigned to an event
    streams out and back.
  Each case is registered by a small unit of its own (made from the description, or from the unit
  alone when there is none): its class and what the description says of each property. The
  program prints one line per case, "case NAME: ok" or "case NAME: FAIL", followed by what went
  wrong, and ends with exit code 1 when a case failed. Memory left unfreed is reported by heaptrc
  (built with -gh). Wrenfold's --check and its tests build the same program. }
unit DesignerView;

{$mode delphi}{$H+}

interface

uses
  SysUtils, Classes, TypInfo, Graphics, Controls, Forms;

type
  TExpectations = procedure;

{ Registers a case: the class to create and a procedure that states, through the calls below,
  what its description says of its properties. }
procedure AddCase(const Name: string; AClass: TComponentClass; Expectations: TExpectations);
{ Registers a class of a unit that comes with no description, when it is a component: its
  properties are checked by what RTTI and the unit say of them (Expectations may name array
  properties with ExpectUnpublished), and no published property is out of place. }
procedure AddUndescribedCase(const Name: string; AClass: TClass; Expectations: TExpectations);
{ A property of type Info whose default is Value (a typed constant of that type, Size bytes). }
procedure Expect(const PropName: string; Info: PTypeInfo; const Value; Size: Integer);
{ A property of type Info with no default: a fresh component holds the type's empty value. }
procedure ExpectEmpty(const PropName: string; Info: PTypeInfo);
{ A property of class type Info whose object the component owns: a fresh component holds an
  object of class CreatedClass, never nil. }
procedure ExpectOwned(const PropName: string; Info: PTypeInfo; const CreatedClass: string);
{ A property the designer must not see: an array property, or one whose value the designer would
  read wrong. }
procedure ExpectUnpublished(const PropName: string);
{ A published property whose value this platform's TypInfo cannot read (the target's own designer
  can): its values are not compared. What it reads after a change is noted in the report. }
procedure SkipValueChecks(const PropName: string);
{ A member of the ancestor that the unit publishes again ("property Align;"): it must be published;
  its first value is the ancestor's, and it is changed and streamed as every other. }
procedure ExpectRepublished(const PropName: string);
{ A property of a component class that the description holds as a plain value: the component keeps
  the pointer as given and is not told when that component is freed. A note says so; it is not
  a fault of the unit. }
procedure ExpectPlainValue(const PropName: string);
{ A class that a reference property may name: the changed value names a sibling of this class. }
procedure RegisterReferenceClass(AClass: TComponentClass);

{ Runs the registered case named Only, or every case when Only is ''; the number of cases that
  failed. }
function RunCases(const Only: string): Integer;

implementation

type
  { vkRef: a component, by name ('' for nil); vkObj: an object that is no component, as the text
    ObjectText gives ('nil' for nil). }
  TValueKind = (vkNone, vkOrd, vkFloat, vkStr, vkRef, vkObj, vkMethod);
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
    OwnedClass: string; { an owned object: the class of the object a new component holds }
    CompareValues: Boolean; { false: this platform cannot read its value }
    Republished: Boolean; { the ancestor's member, published again: its first value is the ancestor's }
    PlainValue: Boolean; { a component held as a plain value, not as a reference }
  end;

  TCase = record
    Name: string;
    AClass: TComponentClass;
    Expectations: TExpectations;
    Described: Boolean; { false: a unit without a description }
  end;

var
  Cases: array of TCase;
  Expected: array of TExpectation;
  Failures: TStringList;
  Notes: TStringList;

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
  Cases[High(Cases)].Described := True;
  RegisterClass(AClass);
end;

procedure AddUndescribedCase(const Name: string; AClass: TClass; Expectations: TExpectations);
begin
  if not AClass.InheritsFrom(TComponent) then
    Exit;
  AddCase(Name, TComponentClass(AClass), Expectations);
  Cases[High(Cases)].Described := False;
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

function EmptyValueOf(Info: PTypeInfo): TValue; forward;

{ A class type whose values are components: references, by name. Other classes are objects
  that a component owns and streams with their properties. }
function IsComponentClass(Info: PTypeInfo): Boolean;
begin
  Result := GetTypeData(Info)^.ClassType.InheritsFrom(TComponent);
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
        Result := EmptyValueOf(Info);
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
    tkMethod: Result.Kind := vkMethod;
    tkClass:
      if IsComponentClass(Info) then
        Result.Kind := vkRef
      else
      begin
        Result.Kind := vkObj;
        Result.Str := 'nil';
      end;
  end;
end;

function ReadValue(Instance: TObject; P: PPropInfo; Depth: Integer = 0): TValue; forward;
function ValueText(Info: PTypeInfo; const V: TValue): string; forward;

{ What the Object Inspector shows of an object that is no component: its class and its strings,
  or every property it publishes (nested objects to a few levels). }
function ObjectText(Obj: TObject; Depth: Integer): string;
var
  List: PPropList;
  Count, I: Integer;
begin
  if Obj = nil then
    Exit('nil');
  if Obj is TComponent then
    Exit(TComponent(Obj).Name);
  Result := '(' + Obj.ClassName + ')';
  if Obj is TStrings then
    Exit(Result + ' ''' + TStrings(Obj).Text + '''');
  if Depth >= 4 then
    Exit;
  Count := GetPropList(Obj, List);
  try
    for I := 0 to Count - 1 do
      if List^[I]^.PropType^.Kind <> tkMethod then
        Result := Result + ' ' + List^[I]^.Name + '=' +
          ValueText(List^[I]^.PropType, ReadValue(Obj, List^[I], Depth + 1));
  finally
    FreeMem(List);
  end;
end;

function ReadValue(Instance: TObject; P: PPropInfo; Depth: Integer): TValue;
var
  Obj: TObject;
  M: TMethod;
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
        if Result.Kind = vkObj then
          Result.Str := ObjectText(Obj, Depth)
        else if Obj is TComponent then
          Result.Str := TComponent(Obj).Name
        else if Obj <> nil then
          Result.Str := '(' + Obj.ClassName + ')';
      end;
    tkMethod:
      begin
        { a handler by its name in the object that holds it, as a form file names it }
        M := GetMethodProp(Instance, P);
        if M.Code <> nil then
        begin
          if M.Data <> nil then
            Result.Str := TObject(M.Data).MethodName(M.Code);
          if Result.Str = '' then
            Result.Str := '(a handler with no published name)';
        end;
      end;
  end;
end;

procedure WriteValue(Instance: TObject; P: PPropInfo; const V: TValue; Root: TComponent);
var
  M: TMethod;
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
      { an owned object is changed in place (ChangeOwned) }
      if V.Kind <> vkRef then
      else if V.Str = '' then
        SetObjectProp(Instance, P, nil)
      else
        SetObjectProp(Instance, P, Root.FindComponent(V.Str));
    tkMethod:
      begin
        M.Data := nil;
        M.Code := nil;
        if V.Str <> '' then
        begin
          M.Code := Root.MethodAddress(V.Str);
          M.Data := Root;
        end;
        SetMethodProp(Instance, P, M);
      end;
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
    vkObj: Result := V.Str;
    vkMethod:
      if V.Str = '' then
        Result := 'nil'
      else
        Result := V.Str;
  else
    Result := '(not a value)';
  end;
end;

const
  { The published method of every root that the events are set to. }
  HandlerName = 'RootHandler';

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
    tkMethod:
      { the root's handler, as the designer assigns one of the form's methods }
      Result.Str := HandlerName;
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

function ExpectationOf(const Name: string): Integer; forward;

{ Properties that take part in the round trips: everything but the About entry, which the unit
  never stores, values this platform cannot read, and properties the designer cannot show. }
function RoundTripped(P: PPropInfo): Boolean;
var
  E: Integer;
begin
  E := ExpectationOf(P^.Name);
  Result := not SameText(P^.Name, 'About') and ((E < 0) or (Expected[E].CompareValues and Expected[E].CanPublish));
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
  published
    procedure RootHandler(Sender: TObject);
  end;

  { The root of a component that is no control, with a handler for its events. }
  TDataRoot = class(TDataModule)
  published
    procedure RootHandler(Sender: TObject);
  end;

procedure TFormRoot.RootHandler(Sender: TObject);
begin
end;

procedure TDataRoot.RootHandler(Sender: TObject);
begin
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
    Result := TDataRoot.CreateNew(nil);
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

type
  TPick = (pkChanged, pkEmpty);

{ Changes an owned object in place, as the Object Inspector edits it: a list of strings gets two
  more lines (or none at all for the empty value); any other object has every plain property it
  publishes changed, each of which must read what it was set to. True when something changed. }
function ChangeOwned(const Stage: string; Obj: TObject; Root: TComponent; const Path: string; Pick: TPick): Boolean;
var
  List: PPropList;
  Count, I: Integer;
  P: PPropInfo;
  V, Got: TValue;
begin
  Result := False;
  if Obj is TStrings then
  begin
    Result := True;
    if Pick = pkChanged then
    begin
      TStrings(Obj).Add('a line of ' + Path);
      TStrings(Obj).Add('and ''another''');
    end
    else
      TStrings(Obj).Clear;
    Exit;
  end;
  if (Obj = nil) or (Pick = pkEmpty) then
    Exit;
  Count := GetPropList(Obj, List);
  try
    for I := 0 to Count - 1 do
    begin
      P := List^[I];
      if (P^.PropType^.Kind in [tkMethod, tkClass]) or (P^.SetProc = nil) or not Publishable(P^.PropType) then
        Continue;
      V := ChangedValue(P^.PropType, ReadValue(Obj, P), Root, P^.Name);
      WriteValue(Obj, P, V, Root);
      Result := True;
      Got := ReadValue(Obj, P);
      if not SameValue(V, Got) then
        Fail(Format('%s: %s.%s set to %s reads %s',
          [Stage, Path, P^.Name, ValueText(P^.PropType, V), ValueText(P^.PropType, Got)]));
    end;
  finally
    FreeMem(List);
  end;
end;

{ Sets every round-tripped own property of the component to the value Pick gives, and checks that
  it took the value before the root is streamed. A property whose value this platform cannot read
  is set too, and what it reads is noted. }
procedure SetEvery(const Stage: string; Root: TComponent; const Props: TPropInfos; Pick: TPick);
var
  C: TComponent;
  P: PPropInfo;
  V, Got, Was: TValue;
  Unreadable, Changed: Boolean;
begin
  C := Root.FindComponent(ComponentName);
  for P in Props do
  begin
    Unreadable := (ExpectationOf(P^.Name) >= 0) and not Expected[ExpectationOf(P^.Name)].CompareValues;
    if RoundTripped(P) or Unreadable then
      try
        Was := ReadValue(C, P);
        if Was.Kind = vkObj then
        begin
          Changed := ChangeOwned(Stage, GetObjectProp(C, P), Root, P^.Name, Pick);
          Got := ReadValue(C, P);
          if (Was.Str = 'nil') <> (Got.Str = 'nil') then
            Fail(Format('%s: %s was %s, is %s after its properties changed', [Stage, P^.Name, Was.Str, Got.Str]))
          else if Changed and (Pick = pkChanged) and (Got.Str = Was.Str) then
            Fail(Format('%s: %s is %s, as before its properties changed', [Stage, P^.Name, Got.Str]));
          Continue;
        end;
        if Pick = pkChanged then
          V := ChangedValue(P^.PropType, Was, Root, P^.Name)
        else
          V := EmptyValueOf(P^.PropType);
        WriteValue(C, P, V, Root);
        Got := ReadValue(C, P);
        if SameValue(V, Got) then
        else if Unreadable then
          Notes.Add(Format('%s: %s set to %s reads %s (not compared here)',
            [Stage, P^.Name, ValueText(P^.PropType, V), ValueText(P^.PropType, Got)]))
        else
          Fail(Format('%s: %s set to %s reads %s',
            [Stage, P^.Name, ValueText(P^.PropType, V), ValueText(P^.PropType, Got)]));
      except
        on E: Exception do
          Fail(Format('%s: setting %s raises %s: %s', [Stage, P^.Name, E.ClassName, E.Message]));
      end;
  end;
end;

{ What RTTI says of the class's own properties, with or without a description: a type the designer
  can handle, an owned object that exists, a new value that equals the default directive (a value
  equal to it is never written to the form). }
procedure CheckWhatRttiSays(C: TComponent; const Props: TPropInfos);
var
  P: PPropInfo;
  K: Integer;
  Got, Directive: TValue;
begin
  for P in Props do
    try
      K := ExpectationOf(P^.Name);
      if (K >= 0) and (Expected[K].Republished or not Expected[K].CanPublish) then
        Continue;
      if not Publishable(P^.PropType) then
      begin
        if K < 0 then
          Fail(Format('%s is published: the designer cannot show or stream a property of its type', [P^.Name]));
        Continue;
      end;
      { an object the component owns is created with it; the description's ExpectOwned names its class }
      if ((K < 0) or (Expected[K].OwnedClass = '')) and (P^.PropType^.Kind = tkClass) and
        not IsComponentClass(P^.PropType) and (GetObjectProp(C, P) = nil) then
        Fail(Format('%s is nil on a new component; it must own an object of class %s',
          [P^.Name, GetTypeData(P^.PropType)^.ClassType.ClassName]));
      if (P^.PropType^.Kind in [tkInteger, tkChar, tkWChar, tkEnumeration, tkBool, tkSet]) and
        (P^.Default <> LongInt($80000000)) and ((K < 0) or Expected[K].CompareValues) then
      begin
        Got := ReadValue(C, P);
        if LongInt(Got.Ord) <> P^.Default then
        begin
          Directive := Got;
          Directive.Ord := SignExtend(P^.Default, P^.PropType);
          if P^.PropType^.Kind = tkSet then
            Directive.Ord := Cardinal(P^.Default);
          Fail(Format('%s is %s on a new component; its default directive says %s (a value equal to it is never written to the form)',
            [P^.Name, ValueText(P^.PropType, Got), ValueText(P^.PropType, Directive)]));
        end;
      end;
    except
      on X: Exception do
        Fail(Format('%s: reading it raises %s: %s', [P^.Name, X.ClassName, X.Message]));
    end;
end;

{ An object the component owns, as the Object Inspector and a form's loading assign one: the
  component copies it into its own object, and the caller frees the one it gave. A list of
  strings and a font are tried. }
procedure CheckOwnedAssign(C: TComponent; const Props: TPropInfos);
var
  P: PPropInfo;
  Own, Given, Now: TObject;
begin
  for P in Props do
  begin
    if not RoundTripped(P) or (P^.PropType^.Kind <> tkClass) or IsComponentClass(P^.PropType) or
      (P^.SetProc = nil) then
      Continue;
    Own := GetObjectProp(C, P);
    if Own is TStrings then
    begin
      Given := TStringList.Create;
      TStrings(Given).Text := 'an assigned line' + LineEnding + 'and one more';
    end
    else if Own is TFont then
    begin
      Given := TFont.Create;
      TFont(Given).Size := 17;
      TFont(Given).Name := 'Assigned';
    end
    else
      Continue;
    try
      SetObjectProp(C, P, Given);
      Now := GetObjectProp(C, P);
      if Now = Given then
      begin
        { the component holds the caller's object now: it is the component's to free }
        Given := nil;
        Fail(Format('assigned: %s keeps the object assigned to it instead of copying it into its own (Assign): '
          + 'its own leaks, and the one it keeps is freed twice when the caller frees it', [P^.Name]));
      end
      else if ObjectText(Now, 1) <> ObjectText(Given, 1) then
        Fail(Format('assigned: %s was assigned %s and reads %s', [P^.Name, ObjectText(Given, 1), ObjectText(Now, 1)]));
    except
      on X: Exception do
        Fail(Format('assigned: assigning %s raises %s: %s', [P^.Name, X.ClassName, X.Message]));
    end;
    Given.Free;
  end;
end;

{ A component the component refers to is freed, on the root and outside it: the property must then
  read nil (the component asks to be told: FreeNotification), and the root still streams. }
procedure CheckReferences(Root, C: TComponent; const Props: TPropInfos);
var
  P: PPropInfo;
  RefClass: TComponentClass;
  Other: TComponent;
  OnRoot: Boolean;
begin
  for P in Props do
  begin
    if not RoundTripped(P) or (P^.PropType^.Kind <> tkClass) or not IsComponentClass(P^.PropType) or
      (P^.SetProc = nil) then
      Continue;
    if (ExpectationOf(P^.Name) >= 0) and Expected[ExpectationOf(P^.Name)].PlainValue then
    begin
      Notes.Add(Format('%s holds a component as a plain value, as its description says: when that component ' +
        'is freed, %s still points to it', [P^.Name, P^.Name]));
      Continue;
    end;
    RefClass := TComponentClass(GetTypeData(P^.PropType)^.ClassType);
    for OnRoot in [True, False] do
      try
        if OnRoot then
        begin
          Other := RefClass.Create(Root);
          Other.Name := 'Freed' + P^.Name;
        end
        else
          Other := RefClass.Create(nil);
        SetObjectProp(C, P, Other);
        Other.Free;
        if GetObjectProp(C, P) <> nil then
        begin
          { the property holds freed memory: nothing more is asked of the component }
          if OnRoot then
            Fail(Format('freed: %s still refers to a component of the root after it was freed (FreeNotification)', [P^.Name]))
          else
            Fail(Format('freed: %s still refers to a component of another owner after it was freed (FreeNotification)', [P^.Name]));
          Exit;
        end;
      except
        on X: Exception do
        begin
          Fail(Format('freed: referring %s to a component and freeing it raises %s: %s', [P^.Name, X.ClassName, X.Message]));
          Exit;
        end;
      end;
  end;
end;

procedure CheckDefaults(C: TComponent; const Props: TPropInfos; Described: Boolean);
var
  E: TExpectation;
  P: PPropInfo;
  Got: TValue;
  Obj: TObject;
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
    if (P = nil) and ((E.OwnedClass <> '') or E.Republished) then
      { an owned object of the ancestor's, published again }
      P := GetPropInfo(C, E.PropName);
    if P = nil then
    begin
      Fail(Format('%s is not published', [E.PropName]));
      Continue;
    end;
    if not E.CompareValues or E.Republished then
      Continue;
    try
      if E.OwnedClass <> '' then
      begin
        Obj := GetObjectProp(C, P);
        if Obj = nil then
          Fail(Format('%s is nil on a new component; it owns an object of class %s', [E.PropName, E.OwnedClass]))
        else if not SameText(Obj.ClassName, E.OwnedClass) then
          Fail(Format('%s is an object of class %s on a new component; it owns one of class %s',
            [E.PropName, Obj.ClassName, E.OwnedClass]));
        Continue;
      end;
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
  if Described then
    for P in Props do
      if (ExpectationOf(P^.Name) < 0) and not SameText(P^.Name, 'About') then
        Fail(Format('%s is published but is no property of the description', [P^.Name]));
  CheckWhatRttiSays(C, Props);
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
      CheckDefaults(C, Props, K.Described);
      if Failures.Count = 0 then
      begin
        CheckRoundTrip('as created', Root, K.AClass, Props);
        SetEvery('changed', Root, Props, pkChanged);
        CheckRoundTrip('changed', Root, K.AClass, Props);
        SetEvery('empty', Root, Props, pkEmpty);
        CheckRoundTrip('empty', Root, K.AClass, Props);
        CheckOwnedAssign(C, Props);
        CheckReferences(Root, C, Props);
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
    Notes.Clear;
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
    for I := 0 to Notes.Count - 1 do
      WriteLn('  note: ', Notes[I]);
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
  Expected[High(Expected)].OwnedClass := '';
  Expected[High(Expected)].CompareValues := True;
  Expected[High(Expected)].Republished := False;
  Expected[High(Expected)].PlainValue := False;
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

procedure ExpectOwned(const PropName: string; Info: PTypeInfo; const CreatedClass: string);
begin
  AddExpectation(PropName, Info, EmptyValueOf(Info), True);
  Expected[High(Expected)].OwnedClass := CreatedClass;
end;

procedure ExpectUnpublished(const PropName: string);
begin
  AddExpectation(PropName, nil, EmptyValueOf(TypeInfo(Integer)), False);
end;

procedure ExpectRepublished(const PropName: string);
begin
  AddExpectation(PropName, nil, EmptyValueOf(TypeInfo(Integer)), True);
  Expected[High(Expected)].Republished := True;
end;

procedure ExpectPlainValue(const PropName: string);
var
  E: Integer;
begin
  E := ExpectationOf(PropName);
  if E >= 0 then
    Expected[E].PlainValue := True;
end;

procedure SkipValueChecks(const PropName: string);
var
  E: Integer;
begin
  E := ExpectationOf(PropName);
  if E >= 0 then
    Expected[E].CompareValues := False;
end;

initialization
  Failures := TStringList.Create;
  Notes := TStringList.Create;

finalization
  Notes.Free;
  Failures.Free;

end.
