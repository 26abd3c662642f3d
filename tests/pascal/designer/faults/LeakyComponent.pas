{ A component that allocates in its constructor and frees nothing. }
unit LeakyComponent;

{$mode delphi}

interface

uses
  Classes;

type
  TLeakyComponent = class(TComponent)
  private
    FItems: TStringList;
    FCount: Integer;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Count: Integer read FCount write FCount default 0;
  end;

implementation

constructor TLeakyComponent.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TStringList.Create;
end;

end.
