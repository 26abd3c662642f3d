{ A font the component creates and frees, whose setter keeps the font it is given instead of
  copying it: its own font leaks, and the one it keeps belongs to the caller. }
unit KeptFont;

{$mode delphi}

interface

uses
  Classes, Graphics;

type
  TKeptFont = class(TComponent)
  private
    FFont: TFont;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Font: TFont read FFont write FFont;
  end;

implementation

constructor TKeptFont.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FFont := TFont.Create;
end;

destructor TKeptFont.Destroy;
begin
  FFont.Free;
  inherited Destroy;
end;

end.
