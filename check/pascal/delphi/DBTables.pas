{ Stand-in for the DBTables unit of Delphi, which the LCL lacks, for the compile check of generated units:
  only the classes of the ancestor table that Delphi declares there (TBatchMove, TDatabase, TQuery, TSession, TStoredProc, TTable). }
unit DBTables;

{$mode delphi}

interface

uses
  Classes, DB;

type
  TBatchMove = class(TComponent);
  TDatabase = class(TComponent);
  TSession = class(TComponent);
  TTable = class(TDataSet);
  TQuery = class(TDataSet);
  TStoredProc = class(TDataSet);

implementation

end.
