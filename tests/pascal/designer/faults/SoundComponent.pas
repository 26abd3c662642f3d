{ A component the designer handles well: every value survives streaming and nothing leaks. }
unit SoundComponent;

{$mode delphi}

interface

uses
  Classes;

type
  TMood = (mdCalm, mdBusy, mdAway);
  TMoods = set of TMood;

  TSoundComponent = class(TComponent)
  private
    FCaption: string;
    FMood: TMood;
    FMoods: TMoods;
    FRatio: Double;
    FItems: TStringList;
    function IsCaptionStored: Boolean;
    function IsRatioStored: Boolean;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Caption: string read FCaption write FCaption stored IsCaptionStored nodefault;
    property Mood: TMood read FMood write FMood default mdBusy;
    property Moods: TMoods read FMoods write FMoods default [mdCalm];
    property Ratio: Double read FRatio write FRatio stored IsRatioStored nodefault;
  end;

implementation

constructor TSoundComponent.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FCaption := 'abc';
  FMood := mdBusy;
  FMoods := [mdCalm];
  FRatio := 1.5;
  FItems := TStringList.Create;
end;

destructor TSoundComponent.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

function TSoundComponent.IsCaptionStored: Boolean;
begin
  Result := FCaption <> 'abc';
end;

function TSoundComponent.IsRatioStored: Boolean;
begin
  Result := FRatio <> 1.5;
end;

end.
