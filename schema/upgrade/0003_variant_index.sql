-- Revision 3: the documents' variant node is indexed, so that deleting a node finds the
-- documents naming it without reading every document. Run in the upgrade's one transaction.
CREATE INDEX IX_Transactions_trVariant_cirId ON Transactions (trVariant_cirId)
