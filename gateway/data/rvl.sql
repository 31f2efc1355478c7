-- Schema of the gateway's local database "rvl.db", version 300.
-- Dates are "yyyy-MM-dd", times "hh:mm:ss", date-times "yyyy-MM-dd hh:mm:ss" (local time).

CREATE TABLE IF NOT EXISTS T_VERSION (
  Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  Softwareversion INTEGER NULL );

CREATE TABLE IF NOT EXISTS T_DISPENSING_DATA (
  ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  Ordernumber VARCHAR(30),
  Productnumber VARCHAR(5),
  Productname VARCHAR(30),
  DVX VARCHAR(5),
  POINT VARCHAR(5),
  SequenceNumber VARCHAR(5),
  Usernumber VARCHAR(5),
  Username VARCHAR(30),
  Volume FLOAT,
  Status INTEGER,
  DispensingDate DATE,
  DispensingTime TIME,
  CreateDateTime DATETIME DEFAULT (datetime('now', 'localtime')),
  EndIdent VARCHAR(40) NOT NULL DEFAULT '' );

-- The filtered grid and the duplicate check of the WLAN link search by these.
CREATE INDEX IF NOT EXISTS IX_DISPENSING_DATE ON T_DISPENSING_DATA (DispensingDate);
CREATE INDEX IF NOT EXISTS IX_DISPENSING_ORDER ON T_DISPENSING_DATA (Ordernumber, DispensingDate, DispensingTime);

CREATE TABLE IF NOT EXISTS T_USER (
  Usernumber VARCHAR(5),
  Username VARCHAR(30) );
CREATE INDEX IF NOT EXISTS IX_USER ON T_USER (Usernumber);

CREATE TABLE IF NOT EXISTS T_QUALITY (
  DVX VARCHAR(5),
  POINT VARCHAR(5),
  Quality VARCHAR(5),
  Account VARCHAR(5),
  Tanknumber VARCHAR(5) );
CREATE INDEX IF NOT EXISTS IX_QUALITY_POINT ON T_QUALITY (DVX, POINT);

CREATE TABLE IF NOT EXISTS T_QUALITYNAME (
  Quality VARCHAR(5),
  Qualityname VARCHAR(30),
  Itemnumber VARCHAR(30) );
CREATE INDEX IF NOT EXISTS IX_QUALITYNAME ON T_QUALITYNAME (Quality);

INSERT OR IGNORE INTO T_VERSION (Id, Softwareversion) VALUES (1, 300);
