-- Native SQLite triggers of the embedded database (not SQL Server DDL).
-- CatItemRoleLog records every change of a production-line node for the supervisor's
-- approval: "I" insert, "U" update, "D" delete, with the server time and the node's code.

CREATE TRIGGER TR_CatItemRole_Log_Insert AFTER INSERT ON CatItemRole
BEGIN
    INSERT INTO CatItemRoleLog (cirlId, cirl_cirId, cirlType, cirlWhen, cirlCode)
    VALUES (upper(hex(randomblob(16))), NEW.cirId, 'I', strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), NEW.cirCode);
END;

CREATE TRIGGER TR_CatItemRole_Log_Update AFTER UPDATE ON CatItemRole
BEGIN
    INSERT INTO CatItemRoleLog (cirlId, cirl_cirId, cirlType, cirlWhen, cirlCode)
    VALUES (upper(hex(randomblob(16))), NEW.cirId, 'U', strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), NEW.cirCode);
END;

CREATE TRIGGER TR_CatItemRole_Log_Delete AFTER DELETE ON CatItemRole
BEGIN
    INSERT INTO CatItemRoleLog (cirlId, cirl_cirId, cirlType, cirlWhen, cirlCode)
    VALUES (upper(hex(randomblob(16))), OLD.cirId, 'D', strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), OLD.cirCode);
END;
