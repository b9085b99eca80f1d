-- Tables of DataBase.dat. Column order is part of the stored format: several
-- windows read columns by position. Text columns compare without regard to
-- case; yes/no columns hold 1 or 0; dates and times are texts written
-- "yyyy-mm-dd hh:mm:ss", so that text order is time order.

-- Specimen records.
CREATE TABLE StuffData (
    StuffID   INTEGER NOT NULL PRIMARY KEY,
    StuffName TEXT COLLATE NOCASE,
    Stufflen  REAL,
    EndCap    REAL,
    Shape     TEXT COLLATE NOCASE,
    InDia     REAL,
    OutDia    REAL,
    Width     REAL,
    Thick     REAL,
    Area      REAL,
    AutoZero  TEXT COLLATE NOCASE,
    TestGB    TEXT COLLATE NOCASE,
    xx        REAL,
    yy        REAL,
    zz        REAL,
    Axx       REAL,
    Ayy       REAL,
    Azz       REAL
);

-- Test standards: run parameters by name.
CREATE TABLE Stabdard (
    stNum      INTEGER,
    stName     TEXT COLLATE NOCASE,
    stcontrl   TEXT COLLATE NOCASE,
    stType     TEXT COLLATE NOCASE,
    stdhz      TEXT COLLATE NOCASE,
    stdwy      TEXT COLLATE NOCASE,
    stNullsp   TEXT COLLATE NOCASE,
    stRunsp    TEXT COLLATE NOCASE,
    stReturnsp TEXT COLLATE NOCASE,
    stTimlen   TEXT COLLATE NOCASE,
    stybzjl    TEXT COLLATE NOCASE,
    stylzjl    TEXT COLLATE NOCASE,
    stMulTest  TEXT COLLATE NOCASE
);

-- Test batches.
CREATE TABLE TestParm (
    ExaminNo TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    StuffNum TEXT COLLATE NOCASE,
    TestName TEXT COLLATE NOCASE,
    TestDate TEXT COLLATE NOCASE
);

-- One row per saved specimen test; savepath is its save stamp.
CREATE TABLE TestData (
    TestID   INTEGER PRIMARY KEY AUTOINCREMENT,
    TestNo   TEXT COLLATE NOCASE,
    TestGB   TEXT COLLATE NOCASE,
    Name     TEXT COLLATE NOCASE,
    area     REAL,
    length   INTEGER,
    exlength REAL,
    maxPr    REAL,
    averPr   REAL,
    breakpr  REAL,
    savepath TEXT COLLATE NOCASE
);
CREATE INDEX TestData_savepath ON TestData (savepath);
CREATE INDEX TestData_TestNo ON TestData (TestNo);

-- One row per evaluated result of a saved test; TestNo is the save stamp.
CREATE TABLE ReportTable (
    IndexNo   INTEGER PRIMARY KEY AUTOINCREMENT,
    titalName TEXT COLLATE NOCASE,
    prjName   TEXT COLLATE NOCASE,
    resultv   TEXT COLLATE NOCASE,
    formula   TEXT COLLATE NOCASE,
    note      TEXT COLLATE NOCASE,
    TestNo    TEXT COLLATE NOCASE
);
CREATE INDEX ReportTable_TestNo ON ReportTable (TestNo);

-- The result catalogue, one table per language (0 Simplified Chinese,
-- 1 Traditional Chinese, 2 English). No key: the catalogue editor keeps the
-- numbers apart.
CREATE TABLE FormulaInfo0 (
    formulaNo   INTEGER,
    formulaName TEXT COLLATE NOCASE,
    formula     TEXT COLLATE NOCASE,
    [check]     INTEGER NOT NULL DEFAULT 0 CHECK ([check] IN (0, 1)),
    formStr     TEXT COLLATE NOCASE,
    formNote    TEXT COLLATE NOCASE
);

CREATE TABLE FormulaInfo1 (
    formulaNo   INTEGER,
    formulaName TEXT COLLATE NOCASE,
    formula     TEXT COLLATE NOCASE,
    [check]     INTEGER NOT NULL DEFAULT 0 CHECK ([check] IN (0, 1)),
    formStr     TEXT COLLATE NOCASE,
    formNote    TEXT COLLATE NOCASE
);

CREATE TABLE FormulaInfo2 (
    formulaNo   INTEGER,
    formulaName TEXT COLLATE NOCASE,
    formula     TEXT COLLATE NOCASE,
    [check]     INTEGER NOT NULL DEFAULT 0 CHECK ([check] IN (0, 1)),
    formStr     TEXT COLLATE NOCASE,
    formNote    TEXT COLLATE NOCASE
);

-- Users who may log in. UserType 0 is the super administrator, otherwise the
-- digits of the granted rights (1, 2 or 12).
CREATE TABLE Admin (
    UserNo   INTEGER NOT NULL PRIMARY KEY,
    UserName TEXT COLLATE NOCASE,
    pwd      TEXT,
    UserType INTEGER
);

-- The operation journal.
CREATE TABLE OperRec (
    adminRecNo INTEGER PRIMARY KEY AUTOINCREMENT,
    admin_id   TEXT COLLATE NOCASE,
    admin_name TEXT COLLATE NOCASE,
    affairtype TEXT COLLATE NOCASE,
    affair     TEXT COLLATE NOCASE,
    OperDate   TEXT COLLATE NOCASE
);
CREATE INDEX OperRec_OperDate ON OperRec (OperDate);
