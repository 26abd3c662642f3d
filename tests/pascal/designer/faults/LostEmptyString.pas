{ A string whose default the constructor assigns, with no stored function: the empty string is
  never written, so the default comes back when the form is read. }
unit LostEmptyString;

{$mode delphi}

interface

uses
  Classes;

type
  TLostEmptyString = class(TComponent)
  private
    FCaption: string;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Caption: string read FCaption write FCaption;
  end;

implementation

constructor TLostEmptyString.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FCaption := 'abc';
end;

end.
