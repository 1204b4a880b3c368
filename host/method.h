// method.h
// What a script method is, independent of the interpreter that calls it: a row of the
// method table, the parsed arguments its work reads, and the result it builds. The
// interpreter layer (host/cpython/) parses the arguments with the row's format, hands them
// over through method_args and turns the method_result into the interpreter's objects.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/number_list.h"

namespace plexo {

// A result as the script sees it. `integer` and `long_integer` are both 32-bit values; the
// script sees the second as a long (1L).
struct method_result {
    enum class kind { integer, long_integer, real, text, list };
    kind type = kind::integer;
    int32_t number = 0;
    double real_value = 0.0;
    std::string text_value;  // handed over up to its first zero byte
    std::vector<method_result> items;

    static method_result integer(int32_t v) { return {kind::integer, v, 0.0, {}, {}}; }
    static method_result long_integer(int32_t v) { return {kind::long_integer, v, 0.0, {}, {}}; }
    static method_result real(double v) { return {kind::real, 0, v, {}, {}}; }
    static method_result text(std::string v) { return {kind::text, 0, 0.0, std::move(v), {}}; }
    static method_result list(std::vector<method_result> v) { return {kind::list, 0, 0.0, {}, std::move(v)}; }
    static method_result int_list(std::initializer_list<int32_t> values) {
        method_result r = list({});
        for (int32_t v : values) r.items.push_back(integer(v));
        return r;
    }
};

// The arguments of one call, by their position in the method's format. Reading an argument
// as another kind than its format character is a programming error.
class method_args {
public:
    virtual ~method_args() = default;
    virtual int32_t integer(int index) = 0;  // "i"
    virtual float real(int index) = 0;       // "f"
    // "O"/"S" after "|": whether the script gave it.
    virtual bool given(int index) = 0;
    // A text to draw or measure, a clipboard text, a title: the bytes the engine works with.
    // Python 2: the str() form. Python 3: str as Latin-1 (other characters become "?"),
    // bytes and bytearray as they are, other objects by str(). Throws
    // script_error(pending) when the interpreter cannot make it (a raising __str__).
    virtual std::string text(int index) = 0;
    // A file name, shader name or SQL text. Python 2: as text(). Python 3: str encoded with
    // the file-system encoding (os.fsencode), bytes and bytearray as they are, other
    // objects by str().
    virtual std::string name(int index) { return text(index); }
    virtual bool is_list(int index) = 0;
    // An "O" argument read as a list of numbers, element by element (number_list; its
    // is_list() says whether it is a list). The reader lives as long as the arguments.
    virtual number_list& numbers(int index) = 0;
    // The elements of an "O" argument that is a list, each taken as a name (see name()).
    virtual std::vector<std::string> texts(int index) = 0;
    // For a row whose arguments are not parsed: reads them with `format` as a row with that
    // format would, for the readers above. False, with nothing raised, when they do not fit
    // it (or the interpreter layer cannot read unparsed arguments).
    virtual bool try_parse(const char* format) {
        (void)format;
        return false;
    }

    // Around work that waits or decodes and touches no interpreter object, the binding lets
    // the interpreter's other threads run (they cannot enter the engine meanwhile: see
    // engine_thread.h). Use interpreter_released rather than these two.
    virtual void release_interpreter() {}
    virtual void reacquire_interpreter() {}
    // Runs the interpreter's pending signal handlers (Ctrl+C); throws script_error(pending)
    // when one raised (KeyboardInterrupt).
    virtual void check_signals() {}
};

// The interpreter released for the lifetime of the object (and taken back on the way out,
// also when the work throws).
class interpreter_released {
public:
    explicit interpreter_released(method_args& a) : a_(a) { a_.release_interpreter(); }
    ~interpreter_released() { a_.reacquire_interpreter(); }
    interpreter_released(const interpreter_released&) = delete;
    interpreter_released& operator=(const interpreter_released&) = delete;

private:
    method_args& a_;
};

// The most arguments a format of the method table reads (draw_sprite's "iiiiiiiiii:"); both
// interpreter bindings size their argument slots by it.
constexpr int max_arguments = 10;

// `index` as a position in a call's arguments; a work that reads past them is a programming
// error, reported as RuntimeError rather than a read outside the slots.
inline int argument_index(int index) {
    if (index < 0 || index >= max_arguments)
        throw script_error(error_kind::runtime_error, "argument index out of range");
    return index;
}

// method_args over the slots a binding's argument parser filled (a union of i, f and the
// interpreter's object pointer o, null for an argument not given): the readers every
// binding shares.
template <class Slot>
class slot_args : public method_args {
public:
    int32_t integer(int index) override { return slot(index).i; }
    float real(int index) override { return slot(index).f; }
    bool given(int index) override { return slot(index).o != nullptr; }

protected:
    explicit slot_args(Slot* slots) : slots_(slots) {}
    const Slot& slot(int index) const { return slots_[argument_index(index)]; }
    auto object(int index) const {
        auto o = slot(index).o;
        if (!o) throw script_error(error_kind::runtime_error, "argument not given");
        return o;
    }
    Slot* slots_;
};

using method_work = method_result (*)(method_args& args);

// The arguments of a call to a row with a direct form: every "i" of the format in its
// position, and the one "S" (if any) as the bytes text() gives, valid for the call. The
// hot draw methods take this form: no reader object, no copy of the text.
struct direct_args {
    int32_t number[max_arguments];
    std::string_view text;
};
// A direct form: the row's work on arguments the binding has parsed with the row's format
// (which holds only "i" items and at most one "S"); returns the integer result.
using direct_work = int32_t (*)(const direct_args& args);

// One row of the method table. The work throws plexo::script_error (mapped to the
// interpreter's exceptions) or std::bad_alloc (MemoryError).
struct method_def {
    const char* name;
    const char* doc;
    const char* format;  // PyArg_ParseTuple format; null: the arguments are not looked at
    const char* trace;   // trace label; null: the method writes no trace line
    method_work work;
    // Open to every thread: the method touches no engine state. All others raise
    // RuntimeError when called from another thread than the engine's (engine_thread.h).
    bool any_thread = false;
    // The same work on parsed arguments (direct_args), for the rows that have one: the
    // bindings call it instead of `work`, which reads the arguments through method_args
    // and hands them to it.
    direct_work direct = nullptr;
};

// Runs a call's work and hands what it throws to the binding, which makes the
// interpreter's exception of it: Errors::raise(script_error), Errors::no_memory() for
// std::bad_alloc (MemoryError), Errors::runtime(text) for anything else (RuntimeError).
template <class Errors, class Work>
auto guarded(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const script_error& e) {
        return Errors::raise(e);
    } catch (const std::bad_alloc&) {
        return Errors::no_memory();
    } catch (const std::exception& e) {
        return Errors::runtime(e.what());
    } catch (...) {
        return Errors::runtime("unknown error");
    }
}

// True when the build switch PLEXO_METHOD_TRACE is on. Tests may turn it on to check the
// labels; the program itself never changes it.
extern bool method_trace;

}  // namespace plexo
