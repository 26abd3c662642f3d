{ An application that uses the rating bar as any program would: it requires only the runtime
  package, so it links the component and the LCL, and no IDE code. It creates the component,
  changes a property and prints what it holds. }
program ratingbarapp;

{$mode delphi}

uses
  Interfaces, Forms, Classes, RatingBar;

var
  Owner: TComponent;
  Bar: TRatingBar;
begin
  Application.Initialize;
  Owner := TComponent.Create(nil);
  try
    Bar := TRatingBar.Create(Owner);
    Bar.Rating := Bar.MaxRating;
    WriteLn(Bar.ClassName, ' ', Bar.Width, ' x ', Bar.Height, ', ', Bar.Caption, ', ', Bar.Rating, ' of ',
      Bar.MaxRating);
  finally
    Owner.Free;
  end;
end.
