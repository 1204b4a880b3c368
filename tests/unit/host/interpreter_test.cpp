// interpreter_test.cpp
// The CPython layer with the real interpreter: the fatal load reports, the library order,
// and the handler frame (formats, result types, error mapping, list and text readers,
// trace labels) on a module of test methods.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "core/error.h"
#include "host/cpython/api.h"
#include "host/interpreter.h"
#include "host/launch.h"
#include "host/method.h"
#include "python_host.h"

namespace {

using plexo::method_args;
using plexo::method_def;
using plexo::method_result;

// Both load failures have to end with this sentence. The tests put a newline before it, so it must
// stand on a line of its own after the loader's messages.
const std::string fatal = "Python could not be properly initialized. We must quit.\n";

TEST(InterpreterLoad, NoLibraryOpens) {
    // A bare name goes through the loader's search path, while a name with a slash is opened as a
    // path. Neither can be opened, so the report has to carry a line for each.
    plexo::interpreter_load r = plexo::load_cpython2({"libplexo-missing-2.7.so", "/nowhere/libpython.so"});
    ASSERT_FALSE(r.host);
    // The designed text names the first library; then one loader line per library tried.
    EXPECT_EQ(r.failure.rfind("Error ", 0), 0u) << r.failure;
    // This and the prefix test above pin the two ends of the first line; whatever stands between
    // them is left open.
    EXPECT_NE(r.failure.find(": Could not open Dll \"libplexo-missing-2.7.so\"\n"), std::string::npos)
        << r.failure;
    EXPECT_NE(r.failure.find("\nlibplexo-missing-2.7.so: cannot open shared object file"),
              std::string::npos) << r.failure;
    EXPECT_NE(r.failure.find("\n/nowhere/libpython.so: cannot open shared object file"),
              std::string::npos) << r.failure;
    EXPECT_TRUE(r.failure.ends_with("\n" + fatal)) << r.failure;
}

// The math library opens but exports no Python symbol, so loading gets past the open step and
// fails at symbol lookup. Any Python name would be missing here, so the expected text also pins
// which entry point is reported.
TEST(InterpreterLoad, LibraryLacksAnEntryPoint) {
    plexo::interpreter_load r = plexo::load_cpython2({"libm.so.6"});
    ASSERT_FALSE(r.host);
    EXPECT_EQ(r.failure.rfind("Error ", 0), 0u) << r.failure;
    EXPECT_NE(r.failure.find(": could not map symbol \"Py_SetProgramName\"\n"), std::string::npos)
        << r.failure;
    EXPECT_NE(r.failure.find("undefined symbol: Py_SetProgramName"), std::string::npos) << r.failure;
    EXPECT_TRUE(r.failure.ends_with("\n" + fatal)) << r.failure;
}

// ---- a module of test methods over the real interpreter ----

std::string last_text;
// What m_numbers last read, kept so that a test can compare the values in C++ once the script has
// ended.
std::vector<double> last_numbers;
std::vector<int64_t> last_integers;

// The argument picks the kind of result to convert, and values other than 0 to 3 give the nested
// list.
method_result m_results(method_args& a) {
    switch (a.integer(0)) {
    case 0: return method_result::integer(-7);
    case 1: return method_result::long_integer(1);
    case 2: return method_result::real(3155889600.5);
    // The explicit length keeps the zero byte inside the string. Without it the constructor itself
    // would stop at "ab", and the cut made on the way to Python would go untested.
    case 3: return method_result::text(std::string("ab\0cd", 5));  // up to the zero byte
    default:
        // One value covers a nested list, an empty list and the lowest 32-bit integer.
        return method_result::list({method_result::int_list({1, 2}), method_result::int_list({}),
                                    method_result::integer(INT32_MIN)});
    }
}

// Each case must leave by an exception, as there is no break and no return: if raise_error came
// back, control would run on into the next case. The case order matches the expected list in
// EngineErrorsBecomeExceptions.
method_result m_raise(method_args& a) {
    using plexo::error_kind;
    switch (a.integer(0)) {
    case 0: plexo::raise_error(error_kind::value_error, "m: v must be in 0..3, got 9");
    case 1: plexo::raise_error(error_kind::type_error, "m: vtx must be a list");
    case 2: plexo::raise_error(error_kind::io_error, "m: bad.png: not a PNG file");
    case 3: plexo::raise_error(error_kind::runtime_error, "m: no scene yet");
    // No Python error is set when this is raised, so the frame has to fall back to a RuntimeError
    // with this text.
    case 4: plexo::raise_error(error_kind::pending, "nothing pending");
    case 5: throw std::bad_alloc();
    // A standard exception that is not the engine's own error type; its what() text becomes the
    // RuntimeError's message.
    default: throw std::logic_error("internal");
    }
}

// Serves both take_text and take_str, so the only difference between those rows is what their
// formats let through. The result is a byte count.
method_result m_text(method_args& a) {
    last_text = a.text(0);
    return method_result::integer(static_cast<int32_t>(last_text.size()));
}

// The list check comes before numbers(), so a tuple gets this method's own TypeError. The list is
// then read twice, once as doubles and once as integers.
method_result m_numbers(method_args& a) {
    last_numbers.clear();
    last_integers.clear();
    if (!a.is_list(0)) plexo::raise_error(plexo::error_kind::type_error, "numbers: l must be a list");
    plexo::number_list& list = a.numbers(0);
    int64_t n = list.length();
    for (int64_t i = 0; i < n; ++i) last_numbers.push_back(list.number(i));
    for (int64_t i = 0; i < n; ++i) last_integers.push_back(list.integer(i));
    // A negative second argument skips this read. With [1, 2] and 2 it asks for the element just
    // past the end and raises IndexError.
    if (a.integer(1) >= 0) list.number(a.integer(1));  // out of range reads fail
    return method_result::integer(static_cast<int32_t>(n));
}

// Optional arguments are read only after given() confirms them. None counts as given: optional(5,
// None) yields "5 obj:None -", while optional(5) yields "5 - -".
method_result m_optional(method_args& a) {
    std::string out = std::to_string(a.integer(0));
    out += a.given(1) ? (a.is_list(1) ? " list:" + std::to_string(a.texts(1).size()) : " obj:" + a.text(1))
                      : " -";
    out += a.given(2) ? " title:" + a.text(2) : " -";
    return method_result::text(out);
}

method_result m_float(method_args& a) { return method_result::real(a.real(0)); }
method_result m_one(method_args&) { return method_result::integer(1); }

// Nothing follows the colon in these formats, so parser messages start with a bare "()". A null
// format accepts any arguments, and a null fourth field means the row writes no trace label.
const std::vector<method_def> test_methods = {
    {"results", "(k)", "i:", "results", m_results},
    {"raise_kind", "(k)", "i:", nullptr, m_raise},
    {"take_text", "(s)", "O:", nullptr, m_text},
    {"take_str", "(s)", "S:", nullptr, m_text},
    {"numbers", "(l,i)", "Oi:", nullptr, m_numbers},
    {"optional", "(a,b,c)", "i|OO:", nullptr, m_optional},
    {"as_float", "(f)", "f:", nullptr, m_float},
    {"anything", "()", nullptr, "anything", m_one},
};

// Runs Python statements with the module "hosttest"; the failure's class and message, or ""
// when they ran.
std::string run(const std::string& code) {
    // Done on each call, so a test needs no setup of its own and can run alone.
    host_test::use_module("hosttest", test_methods);
    return host_test::run(code);
}

TEST(InterpreterFrame, ModuleAndArgv) {
    EXPECT_EQ(run("import hosttest, sys\n"
                  "assert hosttest.__doc__ is None\n"
                  "assert hosttest.results.__doc__ == '(k)'\n"
                  "assert sys.argv == ['/usr/bin/plexo-test', 'first', 'second'], sys.argv\n"),
              "");
}

// Types are compared as well as values because in Python 2 1 == 1L, so equality alone would not
// tell an int from a long.
TEST(InterpreterFrame, ResultTypes) {
    EXPECT_EQ(run("import hosttest as h\n"
                  "r = [h.results(k) for k in range(5)]\n"
                  "assert r[0] == -7 and type(r[0]) is int\n"
                  "assert r[1] == 1 and type(r[1]) is long and repr(r[1]) == '1L'\n"
                  "assert r[2] == 3155889600.5 and type(r[2]) is float\n"
                  "assert r[3] == 'ab' and type(r[3]) is str\n"
                  "assert r[4] == [[1, 2], [], -2147483648], r[4]\n"
                  "assert h.anything() == 1 and h.anything(1, 'x', None, []) == 1\n"
                  "assert h.as_float(2.5) == 2.5 and h.as_float(3) == 3.0\n"),
              "");
}

// The "i" format takes exactly the 32-bit range: 2**31 - 1 passes and 2**31 overflows. "S" refuses
// unicode, while "O" lets it reach the str conversion, which encodes as ASCII and so fails on
// \xe9.
TEST(InterpreterFrame, ArgumentErrorsComeFromTheParser) {
    EXPECT_EQ(run("import hosttest as h\n"
                  "def fails(exc, f, *a):\n"
                  "    try: f(*a)\n"
                  "    except exc, e: return str(e)\n"
                  "    raise AssertionError('%r%r did not raise' % (f, a))\n"
                  "m = fails(TypeError, h.results)\nassert m == '() takes exactly 1 argument (0 given)', m  # no function named\n"
                  "fails(TypeError, h.results, 'x')\n"
                  "fails(OverflowError, h.results, 2**31)\n"
                  "fails(OverflowError, h.results, -2**31 - 1)\n"
                  "assert h.results(2**31 - 1) is not None\n"
                  "fails(TypeError, h.take_str, u'x')\n"
                  "assert h.take_text(u'abc') == 3\n"
                  "fails(UnicodeEncodeError, h.take_text, u'\\xe9')\n"
                  "fails(TypeError, h.optional)\n"
                  "fails(TypeError, h.optional, 1, 2, 3, 4)\n"),
              "");
}

// The class is compared with "is", since an except clause or isinstance would also accept a
// subclass.
TEST(InterpreterFrame, EngineErrorsBecomeExceptions) {
    EXPECT_EQ(run("import hosttest as h\n"
                  "expected = [(ValueError, 'm: v must be in 0..3, got 9'),\n"
                  "            (TypeError, 'm: vtx must be a list'),\n"
                  "            (IOError, 'm: bad.png: not a PNG file'),\n"
                  "            (RuntimeError, 'm: no scene yet'),\n"
                  "            (RuntimeError, 'nothing pending'),\n"
                  "            (MemoryError, ''),\n"
                  "            (RuntimeError, 'internal')]\n"
                  "for k, (cls, text) in enumerate(expected):\n"
                  "    try: h.raise_kind(k)\n"
                  "    except Exception, e:\n"
                  "        assert type(e) is cls and str(e) == text, (k, type(e), str(e))\n"
                  "    else: raise AssertionError(k)\n"),
              "");
}

TEST(InterpreterFrame, TextIsTheStrFormAsBytes) {
    EXPECT_EQ(run("import hosttest as h\nassert h.take_text(42) == 2\n"), "");
    EXPECT_EQ(last_text, "42");
    // The count of 3 shows that an argument keeps its zero byte, unlike a text result, which ends
    // there.
    EXPECT_EQ(run("import hosttest as h\nassert h.take_str('a\\x00\\xff') == 3\n"), "");
    EXPECT_EQ(last_text, std::string("a\0\xff", 3));
    EXPECT_EQ(run("import hosttest as h\nassert h.optional(5) == '5 - -'\n"
                  "assert h.optional(5, ['a', 1, None]) == '5 list:3 -'\n"
                  "assert h.optional(5, 'x', 42) == '5 obj:x title:42'\n"
                  "assert h.optional(5, None) == '5 obj:None -'\n"),
              "");
}

// Integer reads drop the fraction toward zero, so 2.75 gives 2 and -3.5 gives -3; True reads as 1.
TEST(InterpreterFrame, ListsAreReadElementByElement) {
    EXPECT_EQ(run("import hosttest as h\nassert h.numbers([1, 2.75, -3.5, True], -1) == 4\n"), "");
    EXPECT_EQ(last_numbers, (std::vector<double>{1, 2.75, -3.5, 1}));
    EXPECT_EQ(last_integers, (std::vector<int64_t>{1, 2, -3, 1}));
    // CPython's number converters return -1 on failure too, so the reader has to tell the two
    // apart for an int and for a float.
    EXPECT_EQ(run("import hosttest as h\nassert h.numbers([-1, -1.0], -1) == 2\n"), "");
    EXPECT_EQ(last_numbers, (std::vector<double>{-1, -1}));  // -1 is a value, not an error

    // Bad elements fail when they are read, not when the list is accepted. A subclass of list
    // passes the list check, but a tuple does not.
    EXPECT_EQ(run("import hosttest as h\n"
                  "def fails(exc, *a):\n"
                  "    try: h.numbers(*a)\n"
                  "    except exc, e: return str(e)\n"
                  "    raise AssertionError('%r did not raise' % (a,))\n"
                  "assert fails(TypeError, (1, 2), -1) == 'numbers: l must be a list'\n"
                  "fails(TypeError, [1, 'x'], -1)\n"
                  "fails(TypeError, [1, None], -1)\n"
                  "assert fails(IndexError, [1, 2], 2) == 'list index out of range'\n"
                  "class L(list): pass\n"
                  "assert h.numbers(L([4, 5]), -1) == 2\n"),
              "");
}

TEST(InterpreterFrame, TraceLabelsGoToStandardOutputFirst) {
    // The flag is global, so it is put back for later tests. The check in between is an EXPECT,
    // which lets control reach the restore even when it fails.
    const bool saved = plexo::method_trace;
    plexo::method_trace = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run("import hosttest as h, sys\n"
                  "h.anything()\n"
                  "h.raise_kind(0) if False else None\n"
                  "h.take_text('x')\n"
                  "try: h.results()\n"
                  "except TypeError: pass\n"
                  "sys.stdout.flush()\n"),
              "");
    std::string out = testing::internal::GetCapturedStdout();
    plexo::method_trace = saved;
    // Untraced rows write nothing; a traced row writes its label even when parsing fails.
    EXPECT_EQ(out, "anything\nresults\n");
}

// Here the real interpreter reads the literal back, so the escaping is checked against Python's
// own grammar. The last name already looks like escapes and must return as those same characters,
// not as "A" and a newline.
TEST(InterpreterFrame, LaunchLiteralsDenoteTheirBytes) {
    const std::string names[] = {"it's.py", "dir\\new.py", "a\\'); import os #", "new\nline",
                                 std::string("nul\0byte", 8), "caf\xe9\x80\xff", "\\x41\\n\\\\"};
    for (const std::string& name : names) {
        EXPECT_EQ(run("import hosttest as h\nh.take_text(" + plexo::python_string_literal(name) + ")\n"), "");
        EXPECT_EQ(last_text, name);
    }
}

TEST(InterpreterFrame, FailuresNameTheClassAndMessage) {
    EXPECT_EQ(run("1/0\n"), "ZeroDivisionError: integer division or modulo by zero");
    EXPECT_EQ(run(plexo::launch_statement("/nonexistent/plexo-script.py")),
              "IOError: [Errno 2] No such file or directory: '/nonexistent/plexo-script.py'");
    // str() of a KeyError is the repr of its key, hence the quotes.
    EXPECT_EQ(run("raise KeyError('k')\n"), "KeyError: 'k'");
    // The instance's text goes on with a memory address that changes between runs, so only the
    // start is compared.
    EXPECT_EQ(run("class Old: pass\nraise Old\n").rfind("Old: <__main__.Old instance", 0), 0u);
}

}  // namespace
