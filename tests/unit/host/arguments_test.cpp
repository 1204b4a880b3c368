// arguments_test.cpp
// The argument fast path against the interpreter's PyArg_ParseTuple, case by case: the same
// argument tuples go through parse_fast and through PyArg_ParseTuple alone, and the same
// calls through the handler frame with the fast paths on and off (values, exception types
// and messages, warnings). Also the list readers, which have a fast path of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/cpython/api.h"
#include "host/cpython/arguments.h"
#include "host/method.h"
#include "python_host.h"

namespace {

using namespace plexo::cpython;
using plexo::method_args;
using plexo::method_def;
using plexo::method_result;

// ---- parse_fast and PyArg_ParseTuple on the same tuple ----

struct probe_outcome {
    bool fast = false;    // parse_fast took the tuple
    bool parsed = false;  // PyArg_ParseTuple accepted it
    // Both slot arrays start as zeros, so slots a parser leaves alone, such as those of optional
    // arguments not given, compare equal when the test checks the whole arrays with memcmp.
    arg_slot fast_slots[max_arguments] = {};
    arg_slot slow_slots[max_arguments] = {};
    std::string error;    // "Type: message" of PyArg_ParseTuple's error
    int calls = 0;
};
probe_outcome probed;

// Takes the pending Python exception and returns it as "Type: message", leaving no exception set.
// With none pending the result is "?: ".
std::string fetch_error() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    py.PyErr_Fetch(&type, &value, &traceback);
    // C code may set an exception as a class with a plain string; normalizing makes `value` an
    // instance of the class, so its text reads as str(e) would in a script.
    py.PyErr_NormalizeException(&type, &value, &traceback);
    std::string name = "?", text;
    if (type) {
        py_ref n(py.PyObject_GetAttrString(type, "__name__"));
        if (n) object_text(n.get(), name);
    }
    if (value) object_text(value, text);
    py.PyErr_Clear();
    for (PyObject* o : {type, value, traceback})
        if (o) py.Py_DecRef(o);
    return name + ": " + text;
}

// argprobe.probe(format, args): both parsers on `args`, the outcome kept in `probed`.
PyObject* probe(PyObject*, PyObject* args) {
    const char* format = nullptr;
    PyObject* tuple = nullptr;
    if (!py.PyArg_ParseTuple(args, "sO:", &format, &tuple)) return nullptr;
    probe_outcome o;
    o.calls = probed.calls + 1;
    const arg_format f = compile_format(format);
    o.fast = parse_fast(f, tuple, o.fast_slots);
    arg_slot* s = o.slow_slots;
    // PyArg_ParseTuple writes through as many pointers as the format asks for and ignores the
    // others, so ten slots serve every format in the table; "(ii):" fills two slots from one
    // argument. Each slot must have room for whatever its format character stores, be it an int, a
    // float or a pointer.
    o.parsed = py.PyArg_ParseTuple(tuple, format, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5],
                                   &s[6], &s[7], &s[8], &s[9]) != 0;
    // A failed parse is an expected outcome here. The exception has to be taken away, because the
    // probe returns a normal value and Python does not expect one to be pending then.
    if (!o.parsed) o.error = fetch_error();
    // Object pointers in the slots are borrowed from the tuple and may dangle once the script
    // ends; the test compares their bits and never follows them.
    probed = o;
    return py.PyInt_FromLong(0);
}

PyMethodDef probe_table[] = {{"probe", probe, METH_VARARGS, nullptr}, {nullptr, nullptr, 0, nullptr}};

// Classes the cases use: subclasses of the exact types, objects that convert themselves.
const char* const prelude =
    "class I(int): pass\n"
    "class L(long): pass\n"
    "class F(float): pass\n"
    "class S(str): pass\n"
    "class T(tuple): pass\n"
    "class Old:\n"
    "    def __int__(self): return 7\n"
    "    def __float__(self): return 2.5\n"
    "class Bad(object):\n"
    "    def __int__(self): raise ValueError('no int')\n";

void start_probe() {
    // The initialiser of a local static runs once, so each test that needs the probe may call
    // start_probe in whatever order the tests run or are filtered.
    static bool done = [] {
        host_test::python();
        EXPECT_TRUE(py.Py_InitModule4_64("argprobe", probe_table, nullptr, nullptr, PYTHON_API_VERSION));
        EXPECT_EQ(host_test::run(std::string("import argprobe, __builtin__\n") + prelude +
                                 "for k in ('I', 'L', 'F', 'S', 'T', 'Old', 'Bad'):\n"
                                 "    setattr(__builtin__, k, globals()[k])\n"),
                  "");
        return true;
    }();
    (void)done;
}

// These two strings stand above probe_cases because objects in one file are initialised in order
// and the table copies them.
const std::string fast = "fast";  // parse_fast takes it, PyArg_ParseTuple agrees
const std::string slow = "slow";  // only PyArg_ParseTuple reads it, and accepts it

// One tuple and what must come of it. The formats end in a colon with nothing after it;
// PyArg_ParseTuple takes what follows the colon as the function name for its messages, hence texts
// like "() takes exactly 1 argument (0 given)".
struct probe_case {
    const char* format;
    const char* args;      // a Python tuple expression
    std::string expected;  // fast, slow, or PyArg_ParseTuple's error "Type: message"
};

// The limits matter. 2**59 fits a 64-bit C long and fails only the int range check, while 2**63
// already fails the conversion to long, so the messages differ. For "f", 2**62 + 2**38 + 1 lies
// just above the midpoint of two floats, 2**39 apart there: rounded once it would go up to 2**62 +
// 2**39. Through a double the + 1 is lost, since doubles are 2**10 apart there, and the tie then
// goes to the even neighbour, 2**62.
const probe_case probe_cases[] = {
    // "i": exact ints and short longs within 32 bits are read directly.
    {"i:", "(0,)", fast},
    {"i:", "(-1,)", fast},
    {"i:", "(2**31 - 1,)", fast},
    {"i:", "(-2**31,)", fast},
    {"i:", "(0L,)", fast},
    {"i:", "(5L,)", fast},
    {"i:", "(-7L,)", fast},
    {"i:", "(long(2**30 - 1),)", fast},  // the largest one-digit long
    {"i:", "(long(2**30),)", fast},      // two digits
    {"i:", "(long(2**31 - 1),)", fast},
    {"i:", "(long(-2**31),)", fast},
    // Subclasses and objects with __int__ are the interpreter's.
    {"i:", "(True,)", slow},
    {"i:", "(False,)", slow},
    {"i:", "(I(5),)", slow},
    {"i:", "(L(5),)", slow},
    {"i:", "(Old(),)", slow},
    {"i:", "T((4,))", slow},
    // Out of range and wrong kinds: the interpreter's errors.
    {"i:", "(2**31,)", "OverflowError: signed integer is greater than maximum"},
    {"i:", "(-2**31 - 1,)", "OverflowError: signed integer is less than minimum"},
    {"i:", "(long(2**31),)", "OverflowError: signed integer is greater than maximum"},
    {"i:", "(long(2**59),)", "OverflowError: signed integer is greater than maximum"},
    {"i:", "(long(-2**59),)", "OverflowError: signed integer is less than minimum"},
    {"i:", "(2**63,)", "OverflowError: Python int too large to convert to C long"},
    {"i:", "(-2**100,)", "OverflowError: Python int too large to convert to C long"},
    {"i:", "(2.9,)", "TypeError: integer argument expected, got float"},  // 2.7 refuses floats
    {"i:", "(-2.9,)", "TypeError: integer argument expected, got float"},
    {"i:", "(float('nan'),)", "TypeError: integer argument expected, got float"},
    {"i:", "(F(2.0),)", "TypeError: integer argument expected, got float"},
    {"i:", "(None,)", "TypeError: an integer is required"},
    {"i:", "('5',)", "TypeError: an integer is required"},
    {"i:", "(Bad(),)", "ValueError: no int"},
    {"i:", "()", "TypeError: () takes exactly 1 argument (0 given)"},
    {"i:", "(1, 2)", "TypeError: () takes exactly 1 argument (2 given)"},
    // draw_sprite's format: the shader index is a long (getshader returns one).
    {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, 14L)", fast},
    {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, True, 14L)", slow},
    {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, 14.0)", "TypeError: integer argument expected, got float"},
    {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, 2**31)",
     "OverflowError: signed integer is greater than maximum"},
    {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32)", "TypeError: () takes exactly 10 arguments (9 given)"},
    {"iiiiiiiiii:", "tuple(range(11))", "TypeError: () takes exactly 10 arguments (11 given)"},
    {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, None, 1)", "TypeError: an integer is required"},
    // "f": floats and ints directly, narrowed to 32 bits.
    {"f:", "(2.5,)", fast},
    {"f:", "(3,)", fast},
    {"f:", "(-0.0,)", fast},
    {"f:", "(float('nan'),)", fast},
    {"f:", "(float('-inf'),)", fast},
    {"f:", "(1e300,)", fast},
    {"f:", "(1e-50,)", fast},
    {"f:", "(0.1,)", fast},
    {"f:", "(2**62 + 1,)", fast},
    {"f:", "(2**62 + 2**38 + 1,)", fast},  // rounded twice, through a double, like the parser
    {"f:", "(True,)", slow},
    {"f:", "(5L,)", slow},
    {"f:", "(F(1.5),)", slow},
    {"f:", "(Old(),)", slow},
    {"f:", "('x',)", "TypeError: a float is required"},
    {"f:", "(None,)", "TypeError: a float is required"},
    {"f:", "(2**2000,)", "OverflowError: long int too large to convert to float"},
    // "S" takes str objects, "O" anything.
    {"S:", "('abc',)", fast},
    {"S:", "('',)", fast},
    {"S:", "(S('x'),)", slow},
    {"S:", "(u'x',)", "TypeError: () argument 1 must be string, not unicode"},
    {"S:", "(5,)", "TypeError: () argument 1 must be string, not int"},
    {"O:", "(None,)", fast},
    {"O:", "(u'x',)", fast},
    {"O:", "([1, 2],)", fast},
    {"iOi:", "(0, [1.5, 2], 14L)", fast},
    {"iiifiiS:", "(0, 1, 2, 2.5, 4, 5, 'text')", fast},
    {"iiifiiS:", "(0, 1, 2, 3, 4, 5, 'text')", fast},
    {"iiifiiS:", "(0, 1, 2, True, 4, 5, 'text')", slow},
    {"iiifiiS:", "(0, 1, 2, 2.5, 4, 5, u'text')", "TypeError: () argument 7 must be string, not unicode"},
    // Optional arguments.
    {"i|i:", "(1,)", fast},
    {"i|i:", "(1, 2)", fast},
    {"i|i:", "()", "TypeError: () takes at least 1 argument (0 given)"},
    {"i|i:", "(1, 2, 3)", "TypeError: () takes at most 2 arguments (3 given)"},
    {"iii|OO:", "(1, 320, 240)", fast},
    {"iii|OO:", "(1, 320, 240, [])", fast},
    {"iii|OO:", "(1, 320, 240, ['a'], 'title')", fast},
    {"iii|OO:", "(1, 320)", "TypeError: () takes at least 3 arguments (2 given)"},
    {"iii|OO:", "(1, 320, 240, [], 't', 6)", "TypeError: () takes at most 5 arguments (6 given)"},
    // Formats the fast path does not read at all.
    {"s:", "('x',)", slow},
    {"l:", "(5,)", slow},
    {"(ii):", "((1, 2),)", slow},
};

TEST(ArgumentFastPath, TheLoadedLibraryHasTheDeclaredLayouts) {
    host_test::python();
    // Without this every "fast" case below would quietly become a slow one.
    EXPECT_TRUE(layout_matches());
    EXPECT_TRUE(fast_paths_on());
}

// Runs each row through the probe. A row marked fast needs both parsers to accept with equal
// slots, a slow one needs parse_fast to decline and the interpreter to accept, and any other needs
// both to refuse. A refusal by parse_fast carries no message; the text checked is
// PyArg_ParseTuple's.
TEST(ArgumentFastPath, GivesWhatPyArgParseTupleGives) {
    start_probe();
    for (const probe_case& c : probe_cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.args);
        // Together with the check after the run this proves that the probe ran for this row;
        // otherwise the outcome of the previous row could pass for it.
        const int calls = probed.calls;
        // Builds a call such as argprobe.probe('i:', (0,)). The format goes between single quotes,
        // so a row's format must not contain one.
        ASSERT_EQ(host_test::run(std::string("argprobe.probe('") + c.format + "', " + c.args + ")\n"), "");
        ASSERT_EQ(probed.calls, calls + 1);
        if (c.expected == fast) {
            EXPECT_TRUE(probed.fast);
            EXPECT_TRUE(probed.parsed) << probed.error;
            // Bit for bit, floats included (NaN, -0.0, infinities).
            EXPECT_EQ(std::memcmp(probed.fast_slots, probed.slow_slots, sizeof probed.fast_slots), 0);
        } else if (c.expected == slow) {
            EXPECT_FALSE(probed.fast);
            EXPECT_TRUE(probed.parsed) << probed.error;
        } else {
            EXPECT_FALSE(probed.fast);
            EXPECT_FALSE(probed.parsed);
            EXPECT_EQ(probed.error, c.expected);
        }
    }
}

TEST(ArgumentFastPath, SwitchedOffItTakesNothing) {
    start_probe();
    const bool saved = fast_paths;
    fast_paths = false;
    // tuple(range(10)) is ten exact ints for ten "i" items, which parse_fast takes while the
    // switch is on, so a false `fast` can only come from the switch.
    ASSERT_EQ(host_test::run("argprobe.probe('iiiiiiiiii:', tuple(range(10)))\n"), "");
    // Restored before the checks, because the flag is global and later tests expect the fast paths
    // to be on.
    fast_paths = saved;
    EXPECT_FALSE(probed.fast);
    EXPECT_TRUE(probed.parsed);
}

TEST(ArgumentFastPath, FormatsItReads) {
    struct row {
        const char* format;
        bool fast, all_int;
        // The fewest and the most arguments the format accepts: in "iii|OO:" three items stand
        // before the bar and five in all, so 3 and 5. Text after a colon or semicolon adds
        // nothing, so "i;message" gives 1 and 1.
        int min, max;
    };
    const row rows[] = {
        {"iiiiiiiiii:", true, true, 10, 10},
        {"i|i:", true, true, 1, 2},
        {"iii|OO:", true, false, 3, 5},
        {"iSi:", true, false, 3, 3},
        {"i;message", true, true, 1, 1},
        {"i|i|i:", false, false, 0, 0},
        {"s:", false, false, 0, 0},
        {"iiiiiiiiiii:", false, false, 0, 0},  // more items than the frame has slots
    };
    host_test::python();
    for (const row& r : rows) {
        SCOPED_TRACE(r.format);
        arg_format f = compile_format(r.format);
        EXPECT_STREQ(f.text, r.format);
        EXPECT_EQ(f.fast, r.fast);
        if (!r.fast) continue;
        EXPECT_EQ(f.all_int, r.all_int);
        EXPECT_EQ(f.min, r.min);
        EXPECT_EQ(f.max, r.max);
    }
    EXPECT_FALSE(compile_format(nullptr).fast);
}

// ---- the same calls through the handler frame, fast paths on and off ----

std::string describe_float(float f) {
    // Shows the float as its bit pattern, so that -0.0 differs from 0.0 and the same NaN gives the
    // same text: 2.5 comes out as f40200000.
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    char buf[16];
    std::snprintf(buf, sizeof buf, "f%08x", bits);
    return buf;
}

// Describes the parsed arguments by the format's characters.
method_result describe(method_args& a, const char* kinds) {
    // `kinds` has one character per argument position and no bar, because k serves as the
    // argument's index too. An "S" or "O" that was not given becomes "-", so (1, 320, 240) for
    // m_init reads "1 320 240 - -".
    std::string out;
    for (int k = 0; kinds[k]; ++k) {
        if (k) out += ' ';
        switch (kinds[k]) {
        case 'i': out += std::to_string(a.integer(k)); break;
        case 'f': out += describe_float(a.real(k)); break;
        default: out += a.given(k) ? "<" + a.text(k) + ">" : "-"; break;
        }
    }
    return method_result::text(out);
}

// Lets a script flip the switch. Its own argument has already been read when the flag changes, so
// the new setting counts from the next call on.
method_result m_fast(method_args& a) {
    fast_paths = a.integer(0) != 0;
    return method_result::integer(1);
}
method_result m_one(method_args& a) { return describe(a, "i"); }
method_result m_sprite(method_args& a) { return describe(a, "iiiiiiiiii"); }
method_result m_text3d(method_args& a) { return describe(a, "iiifiiS"); }
// Both values are read as integers even when the second was left out, so the comparison also
// covers what integer() gives for a missing argument.
method_result m_optional(method_args& a) { return describe(a, "ii"); }
method_result m_init(method_args& a) { return describe(a, "iiiOO"); }
method_result m_poly(method_args& a) { return describe(a, "iOi"); }

// Reads a list the way draw_poly and draw_mesh do: its length, then every element as a
// number and as an integer.
method_result m_list(method_args& a) {
    if (!a.is_list(0)) return method_result::text("not a list");
    plexo::number_list& l = a.numbers(0);
    std::string out = std::to_string(l.length());
    const int64_t n = l.length() + a.integer(1);  // a.integer(1) > 0 reads past the end
    for (int64_t k = 0; k < n; ++k) {
        // Each element is read both ways, number() first, so its error is the one seen if both
        // would fail. The double is written as its 64 bits, which keeps -0.0 apart from 0.0 and
        // loses no digits.
        double d = l.number(k);
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        out += " " + std::to_string(bits) + "/" + std::to_string(l.integer(k));
    }
    return method_result::text(out);
}

const std::vector<method_def> frame_methods = {
    {"fast", "", "i:", nullptr, m_fast},
    {"one", "", "i:", nullptr, m_one},
    {"sprite", "", "iiiiiiiiii:", nullptr, m_sprite},
    {"text3d", "", "iiifiiS:", nullptr, m_text3d},
    {"optional", "", "i|i:", nullptr, m_optional},
    {"init", "", "iii|OO:", nullptr, m_init},
    {"poly", "", "iOi:", nullptr, m_poly},
    {"numbers", "", "Oi:", nullptr, m_list},
};

TEST(ArgumentFastPath, FrameGivesTheSameValuesErrorsAndWarnings) {
    start_probe();  // the helper classes
    host_test::use_module("argframe", frame_methods);
    // Runs all cases with the switch on, then off, and compares name, arguments, result and
    // warnings. The 'always' filter matters: by default Python shows a repeated warning from one
    // place once, which could make the second round look different. NaN arguments do no harm, as
    // both rounds hold the same tuple and Python takes identical objects as equal when it compares
    // tuples. Results are looked up by repr because some arguments contain lists, which cannot be
    // hashed. The fixed results at the end catch an error that both ways share.
    EXPECT_EQ(host_test::run(
                  "import argframe as h, warnings\n"
                  "one, sprite, text3d, optional, init, poly, numbers = (h.one, h.sprite, h.text3d,\n"
                  "    h.optional, h.init, h.poly, h.numbers)\n"
                  "s = (0, 10, 20, 42, 52, 0, 0, 32, 32)\n"
                  "cases = [\n"
                  "    (one, (5,)), (one, (-2**31,)), (one, (2**31 - 1,)), (one, (7L,)), (one, (True,)),\n"
                  "    (one, (I(9),)), (one, (L(9),)), (one, (2.9,)), (one, (Old(),)), (one, (Bad(),)),\n"
                  "    (one, (2**31,)), (one, (-2**31 - 1,)), (one, (long(2**31),)), (one, (2**64,)),\n"
                  "    (one, (1e300,)), (one, (float('nan'),)), (one, (None,)), (one, ('1',)),\n"
                  "    (one, ()), (one, (1, 2)),\n"
                  "    (sprite, s + (14L,)), (sprite, s + (14,)), (sprite, s + (True,)),\n"
                  "    (sprite, s + (14.5,)), (sprite, s + (2**40,)), (sprite, s), (sprite, s + (1, 2)),\n"
                  "    (sprite, (None,) + s),\n"
                  "    (text3d, (0, 1, 2, 2.5, 4, 5, 't')), (text3d, (0, 1, 2, 3, 4, 5, 't')),\n"
                  "    (text3d, (0, 1, 2, 1e300, 4, 5, 't')), (text3d, (0, 1, 2, -0.0, 4, 5, 't')),\n"
                  "    (text3d, (0, 1, 2, float('nan'), 4, 5, 't')), (text3d, (0, 1, 2, 0.1, 4, 5, S('s'))),\n"
                  "    (text3d, (0, 1, 2, 5L, 4, 5, 't')), (text3d, (0, 1, 2, 'z', 4, 5, 't')),\n"
                  "    (text3d, (0, 1, 2, 2.5, 4, 5, u't')), (text3d, (0, 1, 2, 2.5, 4, 5, 6)),\n"
                  "    (optional, (3,)), (optional, (3, 4)), (optional, ()), (optional, (3, 4, 5)),\n"
                  "    (optional, (3, 4.5)),\n"
                  "    (init, (1, 320, 240)), (init, (1, 320, 240, ['a'])), (init, (1, 320, 240, [], u't')),\n"
                  "    (init, (1, 320)), (init, (1, 320, 240, [], 't', 6)),\n"
                  "    (poly, (0, [1.5, 2], 14L)), (poly, (0, None, 14)), (poly, (0, [], 2**31)),\n"
                  "    (numbers, ([1, 2.5, -3, 2**40 + 1, -0.0, 0.1, 2**62 + 1], 0)), (numbers, ([float('inf')], 0)),\n"
                  "    (numbers, ([True, 5L, F(1.5), I(3), Old()], 0)),\n"
                  "    (numbers, ([1.5, 2], 1)), (numbers, ([], 1)), (numbers, (['x'], 0)),\n"
                  "    (numbers, ([None], 0)), (numbers, ([2**70], 0)), (numbers, ([float('nan')], 0)),\n"
                  "    (numbers, (T((1,)), 0)),\n"
                  "]\n"
                  "class LL(list): pass\n"
                  "cases.append((numbers, (LL([4, 5.5]), 0)))\n"
                  "def outcomes():\n"
                  "    out = []\n"
                  "    for f, a in cases:\n"
                  "        with warnings.catch_warnings(record=True) as w:\n"
                  "            warnings.simplefilter('always')\n"
                  "            try: r = ('ok', f(*a))\n"
                  "            except Exception, e: r = (type(e).__name__, str(e))\n"
                  "        out.append((f.__name__, a, r, [(x.category.__name__, str(x.message)) for x in w]))\n"
                  "    return out\n"
                  "h.fast(1); on = outcomes()\n"
                  "h.fast(0); off = outcomes()\n"
                  "h.fast(1)\n"
                  "diff = [(x, y) for x, y in zip(on, off) if x != y]\n"
                  "assert not diff, diff\n"
                  "results = dict((repr((f, a)), r) for f, a, r, w in on)\n"
                  "def result(f, a): return results[repr((f, a))]\n"
                  "assert result('sprite', s + (14L,)) == ('ok', '0 10 20 42 52 0 0 32 32 14')\n"
                  "assert result('sprite', s + (14.5,)) == ('TypeError', 'integer argument expected, got float')\n"
                  "assert result('one', (True,)) == ('ok', '1')\n"
                  "assert result('one', (2**31,)) == ('OverflowError', 'signed integer is greater than maximum')\n"
                  "assert result('one', ()) == ('TypeError', '() takes exactly 1 argument (0 given)')\n"
                  "assert result('text3d', (0, 1, 2, 2.5, 4, 5, 't')) == ('ok', '0 1 2 f40200000 4 5 <t>')\n"
                  "assert result('init', (1, 320, 240)) == ('ok', '1 320 240 - -')\n"
                  "assert result('numbers', ([1.5, 2], 1)) == ('IndexError', 'list index out of range')\n"
                  "assert not [w for f, a, r, w in on if w], 'no call here warns in 2.7'\n"),
              "");
    EXPECT_TRUE(fast_paths);
}

// ---- the direct forms: the same calls as the work on method_args ----

// What a direct form was handed, as describe() writes it; the direct rows return 1 and
// "seen" returns this.
std::string direct_seen;

// Writes the numbers and then the text just as describe() does for the same format, so that the
// strings can be compared: (0, 1, 2, 3, 4, 'x') gives "0 1 2 3 4 <x>" both ways. The text must
// keep bytes past a zero, which the 'a\0b\xff' case depends on.
std::string describe_direct(const plexo::direct_args& d, int count, bool text) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k ? " " : "") + std::to_string(d.number[k]);
    if (text) out += " <" + std::string(d.text) + ">";
    return out;
}
// A direct form returns just an int32_t, so what it was handed is stored on the side; each call
// overwrites it, and a script must ask seen() before the next.
int32_t d_sprite(const plexo::direct_args& d) {
    direct_seen = describe_direct(d, 10, false);
    return 1;
}
int32_t d_text(const plexo::direct_args& d) {
    direct_seen = describe_direct(d, 5, true);
    return 1;
}
method_result m_seen(method_args&) { return method_result::text(direct_seen); }
method_result m_textout(method_args& a) { return describe(a, "iiiiiS"); }

// Each direct row beside a row of the same format without one.
const std::vector<method_def> direct_methods = {
    {"fast", "", "i:", nullptr, m_fast},
    {"seen", "", nullptr, nullptr, m_seen},
    {"sprite", "", "iiiiiiiiii:", nullptr, m_sprite},
    {"dsprite", "", "iiiiiiiiii:", nullptr, m_sprite, false, d_sprite},
    {"text", "", "iiiiiS:", nullptr, m_textout},
    {"dtext", "", "iiiiiS:", nullptr, m_textout, false, d_text},
};

// Calls each row with a direct form beside its twin without one. The twin returns the description
// itself, while the direct one is asked for it through seen(), and only after a success. `diff`
// compares the twins in either setting of the switch, `on == off` compares the settings.
TEST(ArgumentFastPath, DirectFormsGetWhatTheWorkReads) {
    start_probe();  // the helper classes
    host_test::use_module("argdirect", direct_methods);
    // `s` holds nine integers, so the tenth decides each sprite case, except where a value is put
    // in front; `t` holds five, with both ends of the 32-bit range. Raising is a str subclass
    // whose __str__ raises, so its KeyError shows that the text is asked for through str(). The
    // doubled quotes in 'no text' are right, since str() of a KeyError gives the repr of its
    // argument.
    EXPECT_EQ(host_test::run(
                  "import argdirect as h\n"
                  "class Raising(str):\n"
                  "    def __str__(self): raise KeyError('no text')\n"
                  "s = (0, 10, 20, 42, 52, 0, 0, 32, 32)\n"
                  "t = (0, -5, 2**31 - 1, -2**31, 3)\n"
                  "sprites = [s + (14L,), s + (14,), s + (True,), s + (I(3),), (L(2),) + s, s + (14.5,),\n"
                  "    s + (2**31,), s + (long(-2**31 - 1),), s + (2**70,), s, s + (1, 2), (None,) + s, (),\n"
                  "    s + (Old(),), s + (Bad(),)]\n"
                  "texts = [t + ('abc',), t + ('',), t + ('a\\0b\\xff',), t + (S('sub'),), t + (Raising('r'),),\n"
                  "    t + (u'uni',), t + (5,), t + (None,), (True, 1, 2, 3, 4, 'x'), t, t + ('a', 'b'),\n"
                  "    (0, 1, 2, 3, 4.5, 'x'), (0, 1, 2, 3, 2**40, 'x')]\n"
                  "def outcome(f, a):\n"
                  "    try: r = f(*a)\n"
                  "    except Exception, e: return (type(e).__name__, str(e))\n"
                  "    return ('ok', h.seen() if f.__name__.startswith('d') else r)\n"
                  "def outcomes():\n"
                  "    return ([(outcome(h.sprite, a), outcome(h.dsprite, a)) for a in sprites] +\n"
                  "            [(outcome(h.text, a), outcome(h.dtext, a)) for a in texts])\n"
                  "h.fast(1); on = outcomes()\n"
                  "h.fast(0); off = outcomes()\n"
                  "h.fast(1)\n"
                  "diff = [x for x in on + off if x[0] != x[1]]\n"
                  "assert not diff, diff\n"
                  "assert on == off\n"
                  "assert h.dsprite(*(s + (14L,))) == 1 and h.seen() == '0 10 20 42 52 0 0 32 32 14'\n"
                  "assert h.dtext(*(t + ('a\\xffb',))) == 1 and h.seen() == '0 -5 2147483647 -2147483648 3 <a\\xffb>'\n"
                  "assert outcome(h.dtext, t + (Raising('r'),)) == ('KeyError', \"'no text'\")\n"
                  "assert outcome(h.dtext, t + (u'uni',))[0] == 'TypeError'\n"),
              "");
    // A leftover h.fast(0) would switch the fast paths off for any test that runs later.
    EXPECT_TRUE(fast_paths);
}

}  // namespace
