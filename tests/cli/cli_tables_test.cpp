// The CLI's two tables: list's columns (each column's text, CSV and JSON cell of a known row,
// and which listings show it) and the options each subcommand declares (parsing and help).

#include "cli/cli.h"
#include "cli/json_writer.h"
#include "cli/list_columns.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace glintra;
using namespace glintra::cli;

namespace {

// One known row of every kind of value: a record, its decoding, its original file and its
// checksums, the last failing.
struct KnownRow {
    ViewerState state;
    IndexedFile file{QStringLiteral("C:\\Users\\a,b.jpg"), QStringLiteral("a,b.jpg"), 1234, 0, 77};
    Decoded decoded{0, 96, 48};
    // Holds pointers to the other members of this object, so a KnownRow must outlive each copy of
    // its row and must not be moved to another place.
    ListedRow row;

    explicit KnownRow(Decoded d = {0, 96, 48}) : decoded(d)
    {
        auto record = std::make_unique<TAList>();
        record->streamName = CompactText(QStringLiteral("1"));
        record->entryName = CompactText(QStringLiteral("e"));
        record->timeKey = CompactText(QStringLiteral("0"));
        // The bytes are shown in this order as hexadecimal digits, 0123456789ABCDEF, and not as a
        // number in the machine's byte order.
        record->entryHash = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        record->startOffset = 10;
        record->endOffset = 20;
        record->dataSize = 10;
        record->headerOffset = 4;
        record->kind = 2;
        record->rotation = -1;
        record->inStorage = 1;
        record->noImageData = true;
        record->damaged = true;
        state.documentPath = QStringLiteral("/x/thumbs.db");
        state.columnCaptions = {QStringLiteral("Number"), QStringLiteral("Original Name"), QStringLiteral("Modified"), QString()};
        // The tab in the name tells the outputs apart: the text cell must escape it, since tabs
        // separate cells there, while the CSV cell keeps it. RecordPtr takes over the record that
        // release gives up.
        state.list.addRow(QStringLiteral("7"), {QStringLiteral("pic\tture.jpg"), QString()}, RecordPtr(record.release()));
        // A time of zero stands for no time, so originalModified and its UTC twin come out as
        // empty cells.
        file.modified = 0;
        row.document = &state;
        // Taken after addRow, as it points at the row inside the list; adding further rows later
        // could leave it dangling.
        row.row = &state.list.row(0);
        // All these modes are on at once, so that no cell is empty merely because its mode is off.
        row.modes = kDecodedMode | kMarkedMode | kNamedMode | kFailingMode | kPathInRowsMode;
        row.decoded = &decoded;
        row.original = {&file, SearchIndex::Order::Reversed};
        // Each pair is stored, then computed: the header's 1 and 2 differ and the data's 3 and 3
        // agree. The values print low byte first, so 1 shows as 0100000000000000.
        row.checksums = EntryChecksums{{1, 2}, {3, 3}, false};
    }
};

// Compares the text of the keys, not their addresses. An unknown key gives nullptr, which the
// tests assert against before they use the column.
const ListColumn *column(const char *key)
{
    for (const ListColumn &c : listColumns())
        if (std::strcmp(c.key, key) == 0)
            return &c;
    return nullptr;
}

// Wraps the one member in an object of its own, so a column that writes nothing for this row shows
// as {} and can be told from one that writes an empty value.
QByteArray jsonMember(const ListColumn &c, const ListedRow &row)
{
    OutputBuffer out;
    {
        // The inner scope destroys the writer before the buffer is read, so the bytes are taken
        // when it has finished with them.
        JsonWriter json(out, JsonWriter::LoneHalves::Replace, JsonWriter::Layout::Compact);
        json.beginObject();
        writeJsonMember(json, c, row);
        json.endObject();
    }
    return out.bytes().trimmed(); // the line's end
}

struct ColumnCase {
    // May occur in more than one case: a column whose output depends on the decoding has one for
    // success and one or more for failures.
    const char *key;
    const char *text; // the text cell; nullptr where the column has none
    const char *csv;  // the CSV cell; nullptr where the column has none
    const char *json; // the JSON object holding the member alone
    // The default is a decoding that succeeded with 96 x 48 pixels. Cases that need a failure give
    // a negative result and no size.
    Decoded decoded = {0, 96, 48};
};

// A new column gets its row here.
const ColumnCase kColumnCases[] = {
    {"path", nullptr, "/x/thumbs.db", R"({"path":"/x/thumbs.db"})"},
    {"number", "7", "7", R"({"number":"7"})"},
    {"name", "pic\\tture.jpg", "pic\tture.jpg", R"({"name":"pic\tture.jpg"})"},
    {"modified", "", "", R"({"modified":""})"},
    {"streamName", nullptr, "1", R"({"streamName":"1"})"},
    {"entryName", nullptr, "e", R"({"entryName":"e"})"},
    {"detailText", nullptr, "", R"({"detailText":""})"},
    {"timeKey", nullptr, "0", R"({"timeKey":"0"})"},
    {"entryHash", nullptr, "0123456789ABCDEF", R"({"entryHash":"0123456789ABCDEF"})"},
    {"startOffset", nullptr, "10", R"({"startOffset":10})"},
    {"endOffset", nullptr, "20", R"({"endOffset":20})"},
    {"dataSize", nullptr, "10", R"({"dataSize":10})"},
    {"headerOffset", nullptr, "4", R"({"headerOffset":4})"},
    {"typeTag", nullptr, ".jpg", R"({"typeTag":".jpg"})"},
    {"kind", nullptr, "2", R"({"kind":2})"},
    {"rotation", nullptr, "-1", R"({"rotation":-1})"},
    {"inStorage", nullptr, "1", R"({"inStorage":1})"},
    {"decoded", "96 x 48", nullptr, "{}"},
    {"decoded", "stream of 12 bytes or fewer (-3)", nullptr, "{}", {-3, 0, 0}},
    {"decoded", "decode failed (-99)", nullptr, "{}", {-99, 0, 0}},
    {"width", nullptr, "96", R"({"width":96})"},
    {"height", nullptr, "48", R"({"height":48})"},
    {"decodeResult", nullptr, "", "{}"},
    {"decodeResult", nullptr, "-3", R"({"decodeResult":-3})", {-3, 0, 0}},
    {"noImageData", nullptr, "true", R"({"noImageData":true})"},
    {"beyondHeaderCount", nullptr, "false", "{}"},
    {"originalPath", "C:\\Users\\a,b.jpg", R"("C:\Users\a,b.jpg")", "{}"},
    {"originalFileName", nullptr, R"("a,b.jpg")", "{}"},
    {"originalSize", nullptr, "1234", "{}"},
    {"originalModified", nullptr, "", "{}"},
    {"matchedBy", nullptr, "reversed", "{}"},
    {"originalModifiedUtc", nullptr, "", "{}"},
    {"originalFile", nullptr, nullptr, R"({"originalFile":{"fileName":"a,b.jpg","matchedBy":"reversed","path":"C:\\Users\\a,b.jpg","size":1234,"workId":77}})"},
    {"checksums", "header 0x0100000000000000 computed 0x0200000000000000", nullptr,
     R"({"checksums":{"data":{"computed":"0300000000000000","ok":true,"stored":"0300000000000000"},"header":{"computed":"0200000000000000","ok":false,"stored":"0100000000000000"}}})"},
    {"modifiedUtc", nullptr, "", "{}"},
    {"detailTextUtc", nullptr, "", "{}"},
    {"damaged", nullptr, nullptr, R"({"damaged":true})"},
    {"decodeText", nullptr, nullptr, "{}"},
    {"decodeText", nullptr, nullptr, R"({"decodeText":"stream of 12 bytes or fewer"})", {-3, 0, 0}},
    {"cacheOffsets", nullptr, nullptr, "{}"},
    {"sizes", nullptr, nullptr, "{}"},
};

void PrintTo(const ColumnCase &c, std::ostream *os)
{
    *os << c.key;
}

class ColumnCells : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnCells, GiveTheRowsValueInEachOutput)
{
    const ColumnCase &c = GetParam();
    const ListColumn *col = column(c.key);
    ASSERT_TRUE(col) << c.key;
    const KnownRow known(c.decoded);
    // A column belongs to the text output if it has a heading of its own or takes its caption from
    // the document. The table must agree, so a column that gains or loses an output fails here
    // until its case is changed as well.
    const bool inText = col->heading || col->caption >= 0;
    ASSERT_EQ(inText, c.text != nullptr) << c.key;
    if (c.text) {
        EXPECT_EQ(textCell(*col, known.row), QString::fromUtf8(c.text));
    }
    ASSERT_EQ(col->csvName != nullptr, c.csv != nullptr) << c.key;
    if (c.csv) {
        EXPECT_EQ(csvCell(*col, known.row), QString::fromUtf8(c.csv));
    }
    // Checked for each column, also for those without a JSON key, where the expected object is
    // empty. The same {} is expected where a value is left out, such as a decodeResult of zero.
    EXPECT_EQ(jsonMember(*col, known.row), QByteArray(c.json));
}

INSTANTIATE_TEST_SUITE_P(EveryColumn, ColumnCells, testing::ValuesIn(kColumnCases),
                         [](const testing::TestParamInfo<ColumnCase> &info) {
                             // The index makes the name unique, which GoogleTest requires: the key
                             // alone would give decoded three times.
                             return std::string(info.param.key) + "_" + std::to_string(info.index);
                         });

// An index row's name is its sizes text, kept with a leading blank: the listed row's layout, not
// the state it came from, says the row is an index row and its blanks go.
struct IndexNameCase {
    const char *label;
    const char *name;
    bool index;
    const char *text;
};
const IndexNameCase kIndexNameCases[] = {
    {"sizesOfAnIndexRow", "  96 256", true, "96 256"},
    {"blanksAloneOfAnIndexRow", " ", true, ""},
    {"blanksOfAnotherRowStay", "  96 256", false, "  96 256"},
};

void PrintTo(const IndexNameCase &c, std::ostream *os)
{
    *os << c.label;
}

class IndexNames : public testing::TestWithParam<IndexNameCase> {};

TEST_P(IndexNames, LoseTheirLeadingBlanksOnlyInAnIndex)
{
    KnownRow known;
    // Changes the row inside the list; known.row points at that row and sees the new name.
    known.state.list.row(0).subItems[0] = QString::fromUtf8(GetParam().name);
    // Only the layout differs between the first and the last case, both with the name "  96 256";
    // a null layout marks a row that is from no index, and its blanks stay.
    known.row.layout = GetParam().index ? &indexLayout(IndexGeneration::Vista) : nullptr;
    const ListColumn *name = column("name");
    ASSERT_TRUE(name);
    EXPECT_EQ(textCell(*name, known.row), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(csvCell(*name, known.row), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Rows, IndexNames, testing::ValuesIn(kIndexNameCases),
                         [](const testing::TestParamInfo<IndexNameCase> &info) { return std::string(info.param.label); });

// Holds the column table and kColumnCases together from both sides, so that a column cannot be
// added without a case for its output.
TEST(ListColumns, EachHasItsCaseAndNamesNoKeyTwice)
{
    std::set<std::string> keys, csvNames, jsonKeys, cases;
    for (const ColumnCase &c : kColumnCases)
        cases.insert(c.key);
    for (const ListColumn &c : listColumns()) {
        EXPECT_TRUE(keys.insert(c.key).second) << c.key;
        // The insertion reports false for a name already there. A column without a CSV name is
        // passed over, since many have none and they would not be duplicates.
        EXPECT_TRUE(!c.csvName || csvNames.insert(c.csvName).second) << c.key;
        EXPECT_TRUE(!c.jsonKey || jsonKeys.insert(c.jsonKey).second) << c.key;
        EXPECT_TRUE(c.heading || c.caption >= 0 || c.csvName || c.jsonKey) << c.key << " shows nowhere";
        EXPECT_TRUE(cases.count(c.key)) << c.key << " has no row in kColumnCases";
    }
    // Each column was found among the cases above, so equal counts also mean that no case names a
    // key the table lacks.
    EXPECT_EQ(cases.size(), keys.size());
}

TEST(ListColumns, JsonRowHoldsItsKeysInTheirSortedOrder)
{
    // Both decodings are needed because they write different members: decodeResult and decodeText
    // appear only for the failed one, and their places must be sorted too.
    for (const Decoded d : {Decoded{0, 96, 48}, Decoded{-3, 0, 0}}) {
        const KnownRow known(d);
        OutputBuffer out;
        {
            JsonWriter json(out, JsonWriter::LoneHalves::Replace, JsonWriter::Layout::Compact);
            writeJsonRow(json, known.row);
        }
        // QJsonDocument writes an object's keys sorted: the same bytes back means they were.
        const QByteArray bytes = out.bytes().trimmed();
        // Compares bytes, so it also demands the compact layout and the same escaping that Qt
        // writes, not just the order of the keys.
        EXPECT_EQ(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact), bytes);
        EXPECT_TRUE(bytes.contains("\"path\":")) << "JSON Lines name the document in each row";
    }
}

struct HeadingCase {
    unsigned modes;
    const char *text;
    const char *csv; // nullptr: a mode no CSV listing has
};

// A macro and not a constant, because the table below joins it to its neighbours as adjacent
// string literals, which the compiler merges into one.
#define RECORD_FIELDS "streamName,entryName,detailText,timeKey,entryHash,startOffset,endOffset,dataSize,headerOffset,typeTag,kind,rotation,inStorage"
#define ORIGINAL_FIELDS "originalPath,originalFileName,originalSize,originalModified,matchedBy,originalModifiedUtc"

// A mode adds its columns at a fixed place, not at the end: path comes first, and the two UTC
// columns stay last whatever else is shown. Marking adds nothing to the text heading, and failing
// checksums have no CSV at all.
const HeadingCase kHeadingCases[] = {
    {0, "Number\tOriginal Name\tModified", "number,name,modified," RECORD_FIELDS ",modifiedUtc,detailTextUtc"},
    {kDecodedMode, "Number\tOriginal Name\tModified\tDecoded",
     "number,name,modified," RECORD_FIELDS ",width,height,decodeResult,modifiedUtc,detailTextUtc"},
    {kMarkedMode, "Number\tOriginal Name\tModified",
     "number,name,modified," RECORD_FIELDS ",noImageData,beyondHeaderCount,modifiedUtc,detailTextUtc"},
    {kNamedMode, "Number\tOriginal Name\tModified\tOriginal Path",
     "number,name,modified," RECORD_FIELDS "," ORIGINAL_FIELDS ",modifiedUtc,detailTextUtc"},
    // A mode of the text output alone: no CSV.
    {kFailingMode | kNamedMode | kDecodedMode, "Number\tOriginal Name\tModified\tDecoded\tChecksums", nullptr},
    {kPathInRowsMode | kMarkedMode | kDecodedMode, "Number\tOriginal Name\tModified\tDecoded",
     "path,number,name,modified," RECORD_FIELDS ",width,height,decodeResult,noImageData,beyondHeaderCount,modifiedUtc,detailTextUtc"},
};

void PrintTo(const HeadingCase &c, std::ostream *os)
{
    *os << "modes " << c.modes;
}

class Headings : public testing::TestWithParam<HeadingCase> {};

TEST_P(Headings, FollowTheListingsModes)
{
    const KnownRow known;
    EXPECT_EQ(textHeading(known.state, GetParam().modes), QString::fromUtf8(GetParam().text));
    // A row has a cell under each heading.
    ListedRow row = known.row;
    // The copy changes only which columns are shown; its pointers still lead to known's document,
    // record and original file.
    row.modes = GetParam().modes;
    // Counting tabs is enough to compare the cells, because the tab within the row's name is
    // escaped in the text output and does not add to the count.
    EXPECT_EQ(textLine(row).count(u'\t'), QString::fromUtf8(GetParam().text).count(u'\t'));
    if (!GetParam().csv)
        return;
    EXPECT_EQ(csvHeading(GetParam().modes), QString::fromUtf8(GetParam().csv));
    const int quotedCommas = row.modes & kNamedMode ? 2 : 0; // the original file's path and name hold one each
    // The heading has no commas within its names, so after the quoted ones are taken off, both
    // lines must have the same number of separators.
    EXPECT_EQ(csvLine(row).count(u',') - quotedCommas, QString::fromUtf8(GetParam().csv).count(u','));
}

INSTANTIATE_TEST_SUITE_P(Modes, Headings, testing::ValuesIn(kHeadingCases),
                         [](const testing::TestParamInfo<HeadingCase> &info) {
                             return "modes_" + std::to_string(info.param.modes);
                         });

// Options: a declaration of the test's own.
enum TestOption : int { Flag, Value };
constexpr OptionSpec kTestOptions[] = {
    {Flag, "--flag", nullptr, "a flag"},
    {Value, "-v", "V", "a value"},
};
// An option's id must be its index in the table, Flag at 0 and Value at 1; an entry put out of
// order stops the build instead of failing a test.
static_assert(idsArePlaces(kTestOptions));

struct ParseCase {
    std::vector<const char *> argv;
    bool ok;
    const char *positional; // joined by '|'
    bool flag;
    // An option given with an empty value differs from one not given: the first expects has to be
    // true, the second false, though value returns an empty text for both.
    const char *value;   // nullptr: not given
    const char *error;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    for (const char *a : c.argv)
        *os << '[' << a << ']';
}

// A repeated option keeps its last value, here 2. An unknown name with two dashes is an error,
// while one with a single dash, -x, passes as a positional argument. An option that needs a value
// and stands last fails by name.
const ParseCase kParseCases[] = {
    {{"a", "--flag", "b"}, true, "a|b", true, nullptr, ""},
    {{"-v", "1", "a", "-v", "2"}, true, "a", false, "2", ""},
    {{"-v", ""}, true, "", false, "", ""},
    {{"a", "-v"}, false, "a", false, nullptr, "-v needs a value"},
    {{"--flags"}, false, "", false, nullptr, "unknown option --flags"},
    {{"-x", "--flag"}, true, "-x", true, nullptr, ""},
};

class ParseArgs : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgs, ReadTheDeclaration)
{
    const ParseCase &c = GetParam();
    QStringList argv;
    for (const char *a : c.argv)
        argv << QString::fromUtf8(a);
    Args args;
    QString error;
    ASSERT_EQ(parseArgs(argv, kTestOptions, args, error), c.ok);
    EXPECT_EQ(error, QString::fromUtf8(c.error));
    // After an error only the message is compared; what had been gathered in args up to then is
    // not part of the check.
    if (!c.ok)
        return;
    EXPECT_EQ(args.positional.join(u'|'), QString::fromUtf8(c.positional));
    EXPECT_EQ(args.has(Flag), c.flag);
    EXPECT_EQ(args.has(Value), c.value != nullptr);
    EXPECT_EQ(args.value(Value), QString::fromUtf8(c.value ? c.value : ""));
}

// Named by their place in the table: the arguments hold characters no test name may.
INSTANTIATE_TEST_SUITE_P(Arguments, ParseArgs, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase> &info) {
                             return "case_" + std::to_string(info.index);
                         });

// Goes through the real declarations of every subcommand, so a new option is covered without a
// case of its own.
TEST(Options, EachDeclaredOptionIsParsedAndHelped)
{
    for (const Subcommand &command : kSubcommands) {
        const OptionSpecs options = *command.options;
        EXPECT_TRUE(idsArePlaces(options)) << command.name;
        const QString help = commandHelpText(command);
        for (const OptionSpec &o : options) {
            const QString label = QLatin1String(o.name) + (o.value ? QLatin1Char(' ') + QLatin1String(o.value) : QString());
            // The line break and six blanks pin the label to the start of a help line, and the
            // blank after it keeps a name from matching a longer one that begins the same way.
            EXPECT_TRUE(help.contains(QStringLiteral("\n      ") + label + QLatin1Char(' '))) << command.name << ' ' << o.name;
            EXPECT_EQ(optionName(options, o.id), QLatin1String(o.name));
            // The shortest command line that uses the option: its name, and an x where it takes a
            // value.
            QStringList argv{QLatin1String(o.name)};
            if (o.value)
                argv << QStringLiteral("x");
            Args args;
            QString error;
            ASSERT_TRUE(parseArgs(argv, options, args, error)) << command.name << ' ' << o.name;
            EXPECT_TRUE(args.has(o.id));
            // Shows that the x was taken as the option's value; an option parsed as a plain flag
            // would leave it behind as a positional argument.
            EXPECT_TRUE(args.positional.isEmpty());
        }
    }
}

} // namespace
