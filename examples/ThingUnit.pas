{ A unit that declares a component type, as a user-defined type of kind "component" names it,
  and a constant for an array bound. }
unit ThingUnit;

{$mode delphi}

interface

uses
  Classes;

const
  MaxThings = 5;

type
  TThing = class(TComponent)
  end;

implementation

end.
