{ A stub of the class library's ComCtrls unit: only what the generated units use. }
unit ComCtrls;

{$mode objfpc}{$H+}

interface

uses Classes, Controls;

type
  THeaderSection = class(TCollectionItem)
  private
    FText: string;
    FWidth: Integer;
  public
    property Text: string read FText write FText;
    property Width: Integer read FWidth write FWidth;
  end;

  THeaderSections = class(TPersistent)
  private
    function GetItem(Index: Integer): THeaderSection;
  public
    function Add: THeaderSection;
    property Items[Index: Integer]: THeaderSection read GetItem; default;
  end;

  THeaderControl = class(TWinControl)
  private
    FSections: THeaderSections;
  public
    property Sections: THeaderSections read FSections;
  end;

implementation

function THeaderSections.GetItem(Index: Integer): THeaderSection;
begin
  Result := nil;
end;

function THeaderSections.Add: THeaderSection;
begin
  Result := nil;
end;

end.
