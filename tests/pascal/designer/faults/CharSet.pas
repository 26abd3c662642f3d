{ A set over characters in the published section: it compiles, and streaming writes it as []. }
unit CharSet;

{$mode delphi}

interface

uses
  Classes;

type
  TLetters = set of 'a'..'z';

  TCharSet = class(TComponent)
  private
    FLetters: TLetters;
  published
    property Letters: TLetters read FLetters write FLetters;
  end;

implementation

end.
