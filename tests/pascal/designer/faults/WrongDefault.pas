{ A default directive the constructor does not assign: a new component holds 0, and a value equal
  to the directive's is never written. }
unit WrongDefault;

{$mode delphi}

interface

uses
  Classes;

type
  TWrongDefault = class(TComponent)
  private
    FRating: Integer;
  published
    property Rating: Integer read FRating write FRating default 3;
  end;

implementation

end.
