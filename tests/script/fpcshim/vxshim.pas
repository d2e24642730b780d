{ Stand-ins for the script dialect's own routines, so the differential test can compile the
  corpus programs with Free Pascal (-Mdelphi). SetArrayLength/GetArrayLength are rewritten to
  SetLength/Length by the test runner, since a var parameter cannot take any dynamic array. }
unit vxshim;

{$mode delphi}

interface

uses SysUtils, Math, Variants;

type
  TIFException = (erNoError, erCannotImport, erInvalidType, erInternalError, erInvalidHeader,
    erInvalidOpcode, erInvalidOpcodeParameter, erNoMainProc, erOutOfGlobalVarsRange,
    erOutOfProcRange, erOutOfRange, erOutOfStackRange, erTypeMismatch, erUnexpectedEof,
    erVersionError, erDivideByZero, erMathError, erCouldNotCallProc, erOutofRecordRange,
    erOutOfMemory, erException, erNullPointerException, erNullVariantError,
    erInterfaceNotSupported, erCustomError);
  Exception = SysUtils.Exception;

function StrGet(const s: string; i: Integer): Char;
procedure StrSet(c: Char; i: Integer; var s: string);
function StrToInt(const s: string): Integer; overload;
function StrToInt(const s: string; def: Integer): Integer; overload;
function StrToIntDef(const s: string; def: Integer): Integer;
function StrToFloat(const s: string): Extended;
function IntToStr(i: Int64): string;
function FloatToStr(e: Extended): string;
function UpperCase(const s: string): string;
function LowerCase(const s: string): string;
function Trim(const s: string): string;
function Replicate(c: Char; n: Integer): string;
function Left(const s: string; n: Integer): string;
function Tan(x: Extended): Extended;
procedure RaiseException(code: TIFException; const msg: string);
function ExceptionParam: string;

implementation

function StrGet(const s: string; i: Integer): Char;
begin
  Result := s[i];
end;

procedure StrSet(c: Char; i: Integer; var s: string);
begin
  s[i] := c;
end;

function StrToInt(const s: string): Integer;
begin
  Result := SysUtils.StrToInt(s);
end;

function StrToInt(const s: string; def: Integer): Integer;
begin
  Result := SysUtils.StrToIntDef(s, def);
end;

function StrToIntDef(const s: string; def: Integer): Integer;
begin
  Result := SysUtils.StrToIntDef(s, def);
end;

function StrToFloat(const s: string): Extended;
begin
  Result := SysUtils.StrToFloat(s);
end;

function IntToStr(i: Int64): string;
begin
  Result := SysUtils.IntToStr(i);
end;

function FloatToStr(e: Extended): string;
var
  d: Double;
begin
  d := e;
  Result := SysUtils.FloatToStr(d);
end;

function UpperCase(const s: string): string;
begin
  Result := SysUtils.UpperCase(s);
end;

function LowerCase(const s: string): string;
begin
  Result := SysUtils.LowerCase(s);
end;

function Trim(const s: string): string;
begin
  Result := SysUtils.Trim(s);
end;

function Replicate(c: Char; n: Integer): string;
begin
  Result := StringOfChar(c, n);
end;

function Left(const s: string; n: Integer): string;
begin
  Result := Copy(s, 1, n);
end;

function Tan(x: Extended): Extended;
begin
  Result := Math.Tan(x);
end;

procedure RaiseException(code: TIFException; const msg: string);
begin
  raise Exception.Create(msg);
end;

function ExceptionParam: string;
begin
  if ExceptObject is Exception then
    Result := Exception(ExceptObject).Message
  else
    Result := '';
end;

end.
