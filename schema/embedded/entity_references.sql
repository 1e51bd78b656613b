-- Native SQLite triggers of the embedded database (not SQL Server DDL).
-- EntityReferences is the ancestor closure of the tree positions of EI2EI: one row per
-- position and each position above it (eref_e2eID below, erefTop_e2eID above), never a
-- position paired with itself. erefTopLevelId is the depth of the ancestor, 1 for a top
-- position. Row triggers keep it whatever statement writes EI2EI.

CREATE TRIGGER TR_EI2EI_EntityReferences_Insert AFTER INSERT ON EI2EI
WHEN NEW.e2eParent_e2eID IS NOT NULL
BEGIN
    INSERT INTO EntityReferences (eref_e2eID, erefTop_e2eID, eref_eitId, erefTop_eitId, eref_esuID, erefTopLevelId)
    SELECT NEW.e2eID, P.e2eID, NEW.e2e_eitID, P.e2e_eitID, NEW.e2e_esuID,
           (SELECT COUNT(*) FROM EntityReferences R WHERE R.eref_e2eID = P.e2eID) + 1
    FROM EI2EI P WHERE P.e2eID = NEW.e2eParent_e2eID;
    INSERT INTO EntityReferences (eref_e2eID, erefTop_e2eID, eref_eitId, erefTop_eitId, eref_esuID, erefTopLevelId)
    SELECT NEW.e2eID, A.erefTop_e2eID, NEW.e2e_eitID, A.erefTop_eitId, NEW.e2e_esuID, A.erefTopLevelId
    FROM EntityReferences A WHERE A.eref_e2eID = NEW.e2eParent_e2eID;
END;

-- A position may not be moved below itself.
CREATE TRIGGER TR_EI2EI_EntityReferences_Cycle BEFORE UPDATE OF e2eParent_e2eID ON EI2EI
WHEN NEW.e2eParent_e2eID IS NOT NULL
 AND (NEW.e2eParent_e2eID = NEW.e2eID
      OR EXISTS (SELECT 1 FROM EntityReferences R WHERE R.erefTop_e2eID = NEW.e2eID AND R.eref_e2eID = NEW.e2eParent_e2eID))
BEGIN
    SELECT RAISE(ABORT, 'A tree position cannot be moved below itself.');
END;

-- A moved position takes its whole subtree along: the links of the subtree to the old
-- ancestors go, links to the new ones come, and the depths inside the subtree follow.
CREATE TRIGGER TR_EI2EI_EntityReferences_Move AFTER UPDATE OF e2eParent_e2eID ON EI2EI
WHEN NEW.e2eParent_e2eID IS NOT OLD.e2eParent_e2eID
BEGIN
    DELETE FROM EntityReferences
    WHERE (eref_e2eID = NEW.e2eID
           OR eref_e2eID IN (SELECT S.eref_e2eID FROM EntityReferences S WHERE S.erefTop_e2eID = NEW.e2eID))
      AND erefTop_e2eID <> NEW.e2eID
      AND erefTop_e2eID NOT IN (SELECT S.eref_e2eID FROM EntityReferences S WHERE S.erefTop_e2eID = NEW.e2eID);
    INSERT INTO EntityReferences (eref_e2eID, erefTop_e2eID, eref_eitId, erefTop_eitId, eref_esuID, erefTopLevelId)
    SELECT D.e2eID, P.e2eID, D.e2e_eitID, P.e2e_eitID, D.e2e_esuID,
           (SELECT COUNT(*) FROM EntityReferences R WHERE R.eref_e2eID = P.e2eID) + 1
    FROM EI2EI P, EI2EI D
    WHERE P.e2eID = NEW.e2eParent_e2eID
      AND (D.e2eID = NEW.e2eID
           OR D.e2eID IN (SELECT S.eref_e2eID FROM EntityReferences S WHERE S.erefTop_e2eID = NEW.e2eID));
    INSERT INTO EntityReferences (eref_e2eID, erefTop_e2eID, eref_eitId, erefTop_eitId, eref_esuID, erefTopLevelId)
    SELECT D.e2eID, A.erefTop_e2eID, D.e2e_eitID, A.erefTop_eitId, D.e2e_esuID, A.erefTopLevelId
    FROM EntityReferences A, EI2EI D
    WHERE A.eref_e2eID = NEW.e2eParent_e2eID
      AND (D.e2eID = NEW.e2eID
           OR D.e2eID IN (SELECT S.eref_e2eID FROM EntityReferences S WHERE S.erefTop_e2eID = NEW.e2eID));
    UPDATE EntityReferences
    SET erefTopLevelId = (SELECT COUNT(*) FROM EntityReferences R WHERE R.eref_e2eID = EntityReferences.erefTop_e2eID) + 1
    WHERE erefTop_e2eID = NEW.e2eID
       OR erefTop_e2eID IN (SELECT S.eref_e2eID FROM EntityReferences S WHERE S.erefTop_e2eID = NEW.e2eID);
END;

-- The item or the structure of a position changed: the rows naming it follow.
CREATE TRIGGER TR_EI2EI_EntityReferences_Item AFTER UPDATE OF e2e_eitID, e2e_esuID ON EI2EI
BEGIN
    UPDATE EntityReferences SET eref_eitId = NEW.e2e_eitID, eref_esuID = NEW.e2e_esuID WHERE eref_e2eID = NEW.e2eID;
    UPDATE EntityReferences SET erefTop_eitId = NEW.e2e_eitID WHERE erefTop_e2eID = NEW.e2eID;
END;

CREATE TRIGGER TR_EI2EI_EntityReferences_Delete AFTER DELETE ON EI2EI
BEGIN
    DELETE FROM EntityReferences WHERE eref_e2eID = OLD.e2eID OR erefTop_e2eID = OLD.e2eID;
END;
