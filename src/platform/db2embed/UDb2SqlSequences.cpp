// Sequences: CREATE, ALTER and DROP SEQUENCE, and the NEXT VALUE and PREVIOUS VALUE expressions.
#include "UDb2SqlParser.h"

namespace db2sql {

namespace {

[[noreturn]] void InvalidSequence(const std::string& what) {
    throw TDb2Error("42815", -815, "The sequence attributes are not valid: " + what + ".");
}

[[noreturn]] void UndefinedSequence(const TName& name) {
    throw TDb2Error("42704", -204, "\"" + name.Text() + "\" is an undefined name.");
}

// The values the sequence's type holds.
std::pair<int64_t, int64_t> TypeRange(const TDb2Type& type) {
    switch (type.Kind) {
        case EDb2Kind::SmallInt:
            return {-32768, 32767};
        case EDb2Kind::Integer:
            return {INT32_MIN, INT32_MAX};
        case EDb2Kind::Decimal:
            if (type.Length < 19) {
                int64_t top = 1;
                for (int64_t i = 0; i < type.Length; ++i) top *= 10;
                return {1 - top, top - 1};
            }
            [[fallthrough]];
        default:
            return {INT64_MIN, INT64_MAX};
    }
}

}  // namespace

int64_t TDb2SqlParser::SignedInteger() {
    bool negative = AcceptOp("-");
    if (!negative) AcceptOp("+");
    int64_t value = Integer();
    return negative ? -value : value;
}

TDb2SqlParser::TSequenceOptions TDb2SqlParser::SequenceOptions(bool alter) {
    TSequenceOptions o;
    while (Peek().Type != ETok::End) {
        bool no = AcceptKw("NO");
        if (!no && AcceptKw("START")) {
            ExpectKw("WITH");
            o.Start = SignedInteger();
        } else if (!no && AcceptKw("INCREMENT")) {
            ExpectKw("BY");
            o.Increment = SignedInteger();
        } else if (AcceptKw("MINVALUE")) {
            o.MinGiven = true;
            if (!no) o.Min = SignedInteger();
        } else if (AcceptKw("MAXVALUE")) {
            o.MaxGiven = true;
            if (!no) o.Max = SignedInteger();
        } else if (AcceptKw("CYCLE")) {
            o.Cycle = !no;
        } else if (AcceptKw("CACHE")) {
            if (!no) Integer();
        } else if (AcceptKw("ORDER")) {
        } else if (alter && !no && AcceptKw("RESTART")) {
            o.Restart = true;
            if (AcceptKw("WITH")) o.RestartWith = SignedInteger();
        } else {
            Fail(alter ? "RESTART" : "START");
        }
    }
    return o;
}

// An ascending sequence starts at its lowest value and ends at its type's highest, a descending one the other
// way round; a value not given comes from the other end.
void TDb2SqlParser::ApplySequenceOptions(TSequenceInfo& seq, const TSequenceOptions& o, bool alter) {
    auto [lowest, highest] = TypeRange(seq.Type);
    if (o.Increment) seq.Increment = *o.Increment;
    if (o.Cycle) seq.Cycle = *o.Cycle;
    bool ascending = seq.Increment > 0;
    if (!alter) seq.Start = o.Start ? *o.Start : ascending ? o.Min.value_or(1) : o.Max.value_or(-1);
    if (o.MinGiven || !alter) seq.Min = o.Min ? *o.Min : ascending ? seq.Start : lowest;
    if (o.MaxGiven || !alter) seq.Max = o.Max ? *o.Max : ascending ? highest : seq.Start;
    if (seq.Min < lowest || seq.Max > highest || seq.Start < lowest || seq.Start > highest)
        InvalidSequence("a value is out of the range of the data type");
    if (seq.Min > seq.Max) InvalidSequence("MINVALUE is greater than MAXVALUE");
}

TSequenceDef TDb2SqlParser::CreateSequence(bool replace) {
    TSequenceDef def;
    TSequenceInfo& seq = def.Sequence;
    TName name = QualifiedName();
    seq.Schema = name.Schema;
    seq.Name = name.Name;
    def.Replace = FCatalog.FindSequence(name.Schema, name.Name).has_value();
    if (def.Replace && !replace) ObjectExists(name.Text(), "SEQUENCE");
    seq.Type.Kind = EDb2Kind::Integer;
    if (AcceptKw("AS")) {
        seq.Type = DataType();
        bool exact = IsInt32Kind(seq.Type.Kind) || seq.Type.Kind == EDb2Kind::BigInt ||
                     (seq.Type.Kind == EDb2Kind::Decimal && seq.Type.Scale == 0);
        if (!exact) InvalidSequence("the data type must be an integer or a DECIMAL of scale 0");
    }
    ApplySequenceOptions(seq, SequenceOptions(false), false);
    return def;
}

TSequenceDef TDb2SqlParser::AlterSequence() {
    TSequenceDef def;
    TName name = QualifiedName();
    auto seq = FCatalog.FindSequence(name.Schema, name.Name);
    if (!seq) UndefinedSequence(name);
    def.Sequence = *seq;
    def.Alter = true;
    TSequenceOptions options = SequenceOptions(true);
    ApplySequenceOptions(def.Sequence, options, true);
    if (options.Restart) def.Restart = options.RestartWith.value_or(def.Sequence.Start);
    return def;
}

TExpr TDb2SqlParser::SequenceReference(bool next) {
    ++FVolatileRefs;
    TName name = QualifiedName();
    TExpr e;
    e.Leaf = TExpr::ELeaf::Sequence;
    e.Names = {name.Schema, name.Name};
    e.Name = next ? "NEXT" : "PREVIOUS";
    return e;
}

}  // namespace db2sql
