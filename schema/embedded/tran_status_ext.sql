-- Native SQLite triggers of the embedded database (not SQL Server DDL).
-- Every document is read through an inner join with its group status TranStatusExt; a
-- document inserted without one (tr_tseId NULL or naming no row) gets a row of its own,
-- numbered after the highest tseId, carrying the document's external status.

CREATE TRIGGER TR_Transactions_TranStatusExt AFTER INSERT ON Transactions
WHEN NEW.tr_tseId IS NULL OR NOT EXISTS (SELECT 1 FROM TranStatusExt WHERE tseId = NEW.tr_tseId)
BEGIN
    INSERT INTO TranStatusExt (tseId, tse_tsetId)
    VALUES ((SELECT COALESCE(MAX(tseId), 0) + 1 FROM TranStatusExt), NEW.tr_tsetId);
    UPDATE Transactions SET tr_tseId = (SELECT MAX(tseId) FROM TranStatusExt) WHERE trId = NEW.trId;
END;
