-- Tables outside the program's own data: the job scheduler's run queue (its own database,
-- reached through the named connection "RobotDB") and the control tables of update packages.
-- Keys are char(32) texts of 32 upper-case hexadecimal digits unless stated otherwise.
-- Types marked "inferred" are not fixed by any writer of the table; they follow the naming rules.

CREATE TABLE Scheduler (
    schID char(32) NOT NULL,
    sch_jobID char(32),  -- inferred
    sch_sctID int,  -- inferred
    schRunTime datetime,  -- inferred
    schTimeSeq varchar(50),  -- inferred
    schActive bit,  -- inferred
    schLastResultCode int,  -- inferred
    CONSTRAINT PK_Scheduler PRIMARY KEY (schID)
);
CREATE INDEX IX_Scheduler_sch_jobID ON Scheduler (sch_jobID);

CREATE TABLE Jobs (
    jobID char(32) NOT NULL,  -- inferred
    jobLastRun datetime,  -- inferred
    CONSTRAINT PK_Jobs PRIMARY KEY (jobID)
);

CREATE TABLE EventLog (
    evl_schID char(32),  -- inferred
    evl_jobID char(32),  -- inferred
    evlWarning bit,  -- inferred
    evlTime datetime,  -- inferred
    evlMessage varchar(max)  -- inferred
);
CREATE INDEX IX_EventLog_evl_schID ON EventLog (evl_schID);
CREATE INDEX IX_EventLog_evl_jobID ON EventLog (evl_jobID);

-- Control table of an update package; created here so that a staging database has the package layout.
CREATE TABLE __ImportInfo (
    FormsChecked bit,
    ContnsChecked bit,
    ReportsChecked bit,
    ActionsChecked bit,
    ActionsAllChecked bit,
    EntityChecked bit,
    AllChecked bit
);

-- Control table of an update package; created here so that a staging database has the package layout.
CREATE TABLE __AllTables (
    Name varchar(128) NOT NULL,  -- inferred
    PK varchar(255),  -- inferred
    Prefix varchar(20),  -- inferred
    DestDelete bit,  -- inferred
    MergeWhere varchar(max),  -- inferred
    SelfRelated bit,  -- inferred
    SelfFKFields varchar(255),  -- inferred
    StrictIgnore bit,  -- inferred
    OrderID int,  -- inferred
    [Merge] bit,  -- inferred
    CONSTRAINT PK_AllTables PRIMARY KEY (Name)
);
