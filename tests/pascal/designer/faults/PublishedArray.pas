{ An array property in the published section: RTTI describes it as a plain property, and the
  Object Inspector calls its getter with no index. }
unit PublishedArray;

{$mode delphi}

interface

uses
  Classes;

type
  TPublishedArray = class(TComponent)
  private
    FLabels: array[0..4] of string;
    function GetLabel(Index: Integer): string;
    procedure SetLabel(Index: Integer; const Value: string);
  published
    property Labels[Index: Integer]: string read GetLabel write SetLabel;
  end;

implementation

function TPublishedArray.GetLabel(Index: Integer): string;
begin
  Result := FLabels[Index];
end;

procedure TPublishedArray.SetLabel(Index: Integer; const Value: string);
begin
  FLabels[Index] := Value;
end;

end.
