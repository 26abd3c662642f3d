{ A graphic control that keeps the 0 x 0 size a new TControl has: it lands on the form as a speck. }
unit SpeckControl;

{$mode delphi}

interface

uses
  Classes, Controls;

type
  TSpeckControl = class(TGraphicControl)
  private
    FLevel: Integer;
  published
    property Level: Integer read FLevel write FLevel default 0;
  end;

implementation

end.
