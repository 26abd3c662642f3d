{ A Font held as a plain value: never created, so a new component has none for the designer to
  show or for a form to load its sub-properties into. }
unit UncreatedFont;

{$mode delphi}

interface

uses
  Classes, Graphics;

type
  TUncreatedFont = class(TComponent)
  private
    FFont: TFont;
  published
    property Font: TFont read FFont write FFont;
  end;

implementation

end.
