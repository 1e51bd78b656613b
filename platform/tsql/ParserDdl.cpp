// DDL: CREATE/ALTER/DROP of tables, indexes, triggers and views, and the table
// body shared with DECLARE @t TABLE(...).
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

StmtPtr Parser::parseCreate() {
    const int start = cur().offset;
    expect(Kw::CREATE);
    if (accept(Kw::TABLE)) {
        auto s = makeNode<CreateTableStmt>(start);
        s->name = parseName();
        expect(TokenType::LParen);
        parseTableElements(s->table);
        expect(TokenType::RParen);
        return s;
    }
    if (at(Kw::UNIQUE) || at(Kw::CLUSTERED) || at(Kw::NONCLUSTERED) || at(Kw::INDEX)) {
        auto s = makeNode<CreateIndexStmt>(start);
        s->unique = accept(Kw::UNIQUE);
        s->clustering = parseClustering();
        expect(Kw::INDEX);
        s->name = parseIdent();
        expect(Kw::ON);
        s->table = parseName();
        parseIndexColumns(s->columns);
        return s;
    }
    if (accept(Kw::TRIGGER)) {
        auto s = makeNode<CreateTriggerStmt>(start);
        s->name = parseName();
        expect(Kw::ON);
        s->table = parseName();
        if (accept(Kw::FOR)) {
            s->timing = CreateTriggerStmt::Timing::For;
        } else if (accept(Kw::AFTER)) {
            s->timing = CreateTriggerStmt::Timing::After;
        } else {
            expect(Kw::INSTEAD);
            expect(Kw::OF);
            s->timing = CreateTriggerStmt::Timing::InsteadOf;
        }
        do {
            if (accept(Kw::INSERT))
                s->onInsert = true;
            else if (accept(Kw::UPDATE))
                s->onUpdate = true;
            else if (accept(Kw::DELETE))
                s->onDelete = true;
            else
                fail();
        } while (accept(TokenType::Comma));
        expect(Kw::AS);
        // The body runs to the end of the batch.
        while (true) {
            while (accept(TokenType::Semicolon)) {
            }
            if (at(TokenType::End)) break;
            s->body.push_back(parseStatement());
        }
        if (s->body.empty()) fail();
        return s;
    }
    if (accept(Kw::VIEW)) {
        auto s = makeNode<CreateViewStmt>(start);
        s->name = parseName();
        if (accept(TokenType::LParen)) {
            do
                s->columns.append(parseIdent());
            while (accept(TokenType::Comma));
            expect(TokenType::RParen);
        }
        expect(Kw::AS);
        s->query = parseQuery(false);
        return s;
    }
    fail();
}

StmtPtr Parser::parseAlter() {
    const int start = cur().offset;
    expect(Kw::ALTER);
    expect(Kw::TABLE);
    auto s = makeNode<AlterTableStmt>(start);
    s->table = parseName();
    if (accept(Kw::WITH)) {
        if (accept(Kw::CHECK))
            s->withCheck = AlterTableStmt::WithCheck::Check;
        else if (accept(Kw::NOCHECK))
            s->withCheck = AlterTableStmt::WithCheck::NoCheck;
        else
            fail();
    }
    auto constraintNames = [this, &s] {
        expect(Kw::CONSTRAINT);
        if (accept(Kw::ALL)) {
            s->names.append(QStringLiteral("ALL"));
            return;
        }
        do
            s->names.append(parseIdent());
        while (accept(TokenType::Comma));
    };
    switch (cur().kw) {
    case Kw::ADD:
        ++m_i;
        s->action = AlterTableStmt::Action::Add;
        do {
            if (atTableConstraint())
                s->constraints.push_back(parseTableConstraint());
            else
                s->columns.push_back(parseColumnDef());
        } while (accept(TokenType::Comma));
        break;
    case Kw::CHECK:
        ++m_i;
        s->action = AlterTableStmt::Action::CheckConstraint;
        constraintNames();
        break;
    case Kw::NOCHECK:
        ++m_i;
        s->action = AlterTableStmt::Action::NocheckConstraint;
        constraintNames();
        break;
    default:
        if (s->withCheck != AlterTableStmt::WithCheck::Unspecified) fail();
        if (accept(Kw::DROP)) {
            if (accept(Kw::COLUMN)) {
                s->action = AlterTableStmt::Action::DropColumn;
            } else {
                expect(Kw::CONSTRAINT);
                s->action = AlterTableStmt::Action::DropConstraint;
            }
            do
                s->names.append(parseIdent());
            while (accept(TokenType::Comma));
        } else if (accept(Kw::ALTER)) {
            expect(Kw::COLUMN);
            s->action = AlterTableStmt::Action::AlterColumn;
            ColumnDef c;
            c.offset = cur().offset;
            c.name = parseIdent();
            c.type = parseDataType();
            if (accept(Kw::NULL_)) {
                c.nullability = Nullability::Null;
            } else if (at(Kw::NOT) && peek().kw == Kw::NULL_) {
                m_i += 2;
                c.nullability = Nullability::NotNull;
            }
            s->columns.push_back(std::move(c));
        } else if (at(Kw::ENABLE) || at(Kw::DISABLE)) {
            s->action = at(Kw::ENABLE) ? AlterTableStmt::Action::EnableTrigger
                                       : AlterTableStmt::Action::DisableTrigger;
            ++m_i;
            expect(Kw::TRIGGER);
            if (accept(Kw::ALL)) {
                s->names.append(QStringLiteral("ALL"));
            } else {
                do
                    s->names.append(parseIdent());
                while (accept(TokenType::Comma));
            }
        } else {
            fail();
        }
        break;
    }
    return s;
}

StmtPtr Parser::parseDrop() {
    const int start = cur().offset;
    expect(Kw::DROP);
    if (accept(Kw::TABLE)) {
        auto s = makeNode<DropTableStmt>(start);
        do
            s->tables.push_back(parseName());
        while (accept(TokenType::Comma));
        return s;
    }
    if (accept(Kw::INDEX)) {
        auto s = makeNode<DropIndexStmt>(start);
        Name n = parseName();
        if (accept(Kw::ON)) {
            if (n.parts.size() != 1) fail();
            s->index = n.parts.front();
            s->table = parseName();
        } else {
            if (n.parts.size() < 2) fail();
            s->index = n.parts.takeLast();
            s->table = std::move(n);
        }
        return s;
    }
    if (accept(Kw::TRIGGER)) {
        auto s = makeNode<DropTriggerStmt>(start);
        do
            s->triggers.push_back(parseName());
        while (accept(TokenType::Comma));
        return s;
    }
    fail();
}

bool Parser::atTableConstraint() const {
    return at(Kw::CONSTRAINT) || at(Kw::PRIMARY) || at(Kw::UNIQUE) || at(Kw::FOREIGN) || at(Kw::CHECK);
}

void Parser::parseTableElements(TableDef& def) {
    do {
        if (atTableConstraint())
            def.constraints.push_back(parseTableConstraint());
        else
            def.columns.push_back(parseColumnDef());
    } while (accept(TokenType::Comma));
}

Clustering Parser::parseClustering() {
    if (accept(Kw::CLUSTERED)) return Clustering::Clustered;
    if (accept(Kw::NONCLUSTERED)) return Clustering::NonClustered;
    return Clustering::Unspecified;
}

void Parser::parseIndexColumns(std::vector<IndexColumn>& out) {
    expect(TokenType::LParen);
    do {
        IndexColumn c;
        c.offset = cur().offset;
        c.name = parseIdent();
        if (accept(Kw::DESC))
            c.descending = true;
        else
            accept(Kw::ASC);
        out.push_back(std::move(c));
    } while (accept(TokenType::Comma));
    expect(TokenType::RParen);
}

void Parser::parseReferences(ForeignKeyRef& ref) {
    expect(Kw::REFERENCES);
    ref.table = parseName();
    if (accept(TokenType::LParen)) {
        do
            ref.columns.append(parseIdent());
        while (accept(TokenType::Comma));
        expect(TokenType::RParen);
    }
    while (at(Kw::ON) && (peek().kw == Kw::DELETE || peek().kw == Kw::UPDATE)) {
        const bool onDelete = peek().kw == Kw::DELETE;
        m_i += 2;
        QString action;
        if (accept(Kw::CASCADE)) {
            action = QStringLiteral("CASCADE");
        } else if (accept(Kw::NO)) {
            expect(Kw::ACTION);
            action = QStringLiteral("NO ACTION");
        } else if (accept(Kw::SET)) {
            if (accept(Kw::NULL_))
                action = QStringLiteral("SET NULL");
            else if (accept(Kw::DEFAULT))
                action = QStringLiteral("SET DEFAULT");
            else
                fail();
        } else {
            fail();
        }
        (onDelete ? ref.onDelete : ref.onUpdate) = action;
    }
}

TableConstraint Parser::parseTableConstraint() {
    TableConstraint c;
    c.offset = cur().offset;
    if (accept(Kw::CONSTRAINT)) c.name = parseIdent();
    if (accept(Kw::PRIMARY)) {
        expect(Kw::KEY);
        c.type = ConstraintType::PrimaryKey;
        c.clustering = parseClustering();
        parseIndexColumns(c.columns);
    } else if (accept(Kw::UNIQUE)) {
        c.type = ConstraintType::Unique;
        c.clustering = parseClustering();
        parseIndexColumns(c.columns);
    } else if (accept(Kw::FOREIGN)) {
        expect(Kw::KEY);
        c.type = ConstraintType::ForeignKey;
        parseIndexColumns(c.columns);
        parseReferences(c.references);
    } else {
        fail(); // CHECK constraints are not supported
    }
    return c;
}

ColumnDef Parser::parseColumnDef() {
    ColumnDef c;
    c.offset = cur().offset;
    c.name = parseIdent();
    c.type = parseDataType();
    while (true) {
        QString constraintName;
        const int constraintOffset = cur().offset;
        if (accept(Kw::CONSTRAINT)) constraintName = parseIdent();
        if (accept(Kw::NULL_)) {
            c.nullability = Nullability::Null;
        } else if (at(Kw::NOT) && peek().kw == Kw::NULL_) {
            m_i += 2;
            c.nullability = Nullability::NotNull;
        } else if (accept(Kw::DEFAULT)) {
            c.defaultName = constraintName;
            c.defaultValue = parseAdditive();
        } else if (accept(Kw::IDENTITY)) {
            c.identity = true;
            if (accept(TokenType::LParen)) {
                auto number = [this] {
                    const bool negative = accept(TokenType::Minus);
                    if (!at(TokenType::Integer)) fail();
                    bool ok = false;
                    const qint64 v = tokenText(m_text, cur()).toLongLong(&ok);
                    if (!ok) fail();
                    ++m_i;
                    return negative ? -v : v;
                };
                c.identitySeed = number();
                expect(TokenType::Comma);
                c.identityIncrement = number();
                expect(TokenType::RParen);
            }
        } else if (at(Kw::PRIMARY) || at(Kw::UNIQUE) || at(Kw::REFERENCES) || at(Kw::FOREIGN)) {
            TableConstraint k;
            k.offset = constraintOffset;
            k.name = constraintName;
            if (accept(Kw::PRIMARY)) {
                expect(Kw::KEY);
                k.type = ConstraintType::PrimaryKey;
                k.clustering = parseClustering();
            } else if (accept(Kw::UNIQUE)) {
                k.type = ConstraintType::Unique;
                k.clustering = parseClustering();
            } else {
                if (accept(Kw::FOREIGN)) expect(Kw::KEY);
                k.type = ConstraintType::ForeignKey;
                parseReferences(k.references);
            }
            c.constraints.push_back(std::move(k));
        } else if (!constraintName.isEmpty()) {
            fail();
        } else {
            return c;
        }
    }
}

} // namespace tsql::detail
