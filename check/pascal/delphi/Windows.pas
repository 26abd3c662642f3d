{ Stand-in for the compile check of generated units: the generated code names this unit in its
  uses clause and takes nothing from it. }
unit Windows;

interface

implementation

end.
