{ Owned objects that are created and freed, but never written with the form: what the user typed
  into Lines, and a changed Font, are gone when the form is read. }
unit UnstoredOwned;

{$mode delphi}

interface

uses
  Classes, Graphics;

type
  TUnstoredOwned = class(TComponent)
  private
    FFont: TFont;
    FLines: TStrings;
    procedure SetFont(Value: TFont);
    procedure SetLines(Value: TStrings);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Font: TFont read FFont write SetFont stored False;
    property Lines: TStrings read FLines write SetLines stored False;
  end;

implementation

constructor TUnstoredOwned.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FFont := TFont.Create;
  FLines := TStringList.Create;
end;

destructor TUnstoredOwned.Destroy;
begin
  FLines.Free;
  FFont.Free;
  inherited Destroy;
end;

procedure TUnstoredOwned.SetFont(Value: TFont);
begin
  FFont.Assign(Value);
end;

procedure TUnstoredOwned.SetLines(Value: TStrings);
begin
  FLines.Assign(Value);
end;

end.
