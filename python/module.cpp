// pronix._pronix, the extension behind the Python package pronix: the word
// generator's functions with Python's types and errors. The words
// themselves are made by the C++ library, one call into it per Python call;
// this file only converts, and lets Ctrl-C through while the library works.
#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "pronix/pronix.hpp"

namespace py = pybind11;

namespace pronix::python {

// A count or a seed as Python code gives it: an int, or an object that
// stands for one (__index__), but not a bool, which as a count is a
// slip. Kept as a Python int, so that a range error can show it.
struct Int {
  py::int_ value;
};

// A yes or no as Python code gives it: True or False, and nothing that
// merely converts to one (an int, numpy's bool_, an object with __bool__).
struct Flag {
  bool value = false;
};

}  // namespace pronix::python

namespace pybind11::detail {

// obj.name, or nullptr when obj has no such attribute; any other error
// that getting it raises (KeyboardInterrupt among them) is passed on.
inline object AttributeOrNone(handle obj, const char* name) {
  PyObject* value = PyObject_GetAttrString(obj.ptr(), name);
  if (value == nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
      throw error_already_set();
    }
    PyErr_Clear();
  }
  return reinterpret_steal<object>(value);
}

// True for a bool, and for the booleans of libraries that follow numpy's
// scalar protocol, whose dtype is of kind "b": numpy.bool_ stands for an
// int (__index__) where bool is an int itself, and both are slips as a
// count.
inline bool IsBoolLike(handle src) {
  if (PyBool_Check(src.ptr())) return true;
  const object dtype = AttributeOrNone(src, "dtype");
  if (!dtype) return false;
  const object kind = AttributeOrNone(dtype, "kind");
  return kind && PyUnicode_Check(kind.ptr()) &&
         PyUnicode_CompareWithASCIIString(kind.ptr(), "b") == 0;
}

template <>
struct type_caster<pronix::python::Int> {
  PYBIND11_TYPE_CASTER(pronix::python::Int, const_name("int"));

  bool load(handle src, bool /*convert*/) {
    if (!src || !PyIndex_Check(src.ptr()) || IsBoolLike(src)) return false;
    // What an __index__ raises is the caller's error, passed on as it is.
    PyObject* index = PyNumber_Index(src.ptr());
    if (index == nullptr) throw error_already_set();
    value.value = reinterpret_steal<int_>(index);
    return true;
  }

  static handle cast(const pronix::python::Int& src, return_value_policy,
                     handle) {
    return src.value.inc_ref();
  }
};

template <>
struct type_caster<pronix::python::Flag> {
  PYBIND11_TYPE_CASTER(pronix::python::Flag, const_name("bool"));

  bool load(handle src, bool /*convert*/) {
    if (!src || !PyBool_Check(src.ptr())) return false;
    value.value = src.ptr() == Py_True;
    return true;
  }

  static handle cast(const pronix::python::Flag& src, return_value_policy,
                     handle) {
    return bool_(src.value).release();
  }
};

}  // namespace pybind11::detail

namespace pronix::python {
namespace {

[[noreturn]] void Raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

std::string Repr(py::handle h) { return py::repr(h).cast<std::string>(); }
std::string Repr(const Int& i) { return Repr(i.value); }

// The value of i, refused with ValueError below 0; nullopt above max.
std::optional<std::uint64_t> NonNegative(const Int& i, const char* name,
                                         std::uint64_t max) {
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(i.value.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && v < 0)) {
    throw py::value_error(std::string(name) + " must be 0 or more, not " +
                          Repr(i));
  }
  unsigned long long u = static_cast<unsigned long long>(v);
  if (overflow > 0) {
    u = PyLong_AsUnsignedLongLong(i.value.ptr());
    if (PyErr_Occurred()) {  // 2**64 or more
      PyErr_Clear();
      return std::nullopt;
    }
  }
  if (u > max) return std::nullopt;
  return static_cast<std::uint64_t>(u);
}

constexpr std::uint64_t kMost64 = std::numeric_limits<std::uint64_t>::max();
constexpr auto kMostInList =
    static_cast<std::uint64_t>(std::numeric_limits<Py_ssize_t>::max());

using Letters = decltype(Shape::letters);
using Digits = decltype(Shape::digits);
constexpr auto kMaxLetters =
    static_cast<std::uint64_t>(std::numeric_limits<Letters>::max());
constexpr auto kMaxDigits =
    static_cast<std::uint64_t>(std::numeric_limits<Digits>::max());

// The shape asked for. Letters past what a word can have give the longest
// letter part, as in C++; digits past what a shape holds are refused with
// too_long, the error that suits the caller.
Shape ShapeOf(const Int& letters, const Int& digits, PyObject* too_long,
              const std::string& too_long_message) {
  const std::optional<std::uint64_t> l =
      NonNegative(letters, "letters", kMaxLetters);
  const std::optional<std::uint64_t> d =
      NonNegative(digits, "digits", kMaxDigits);
  if (!d) Raise(too_long, "digits=" + Repr(digits) + too_long_message);
  return Shape{static_cast<Letters>(l.value_or(kMaxLetters)),
               static_cast<Digits>(*d)};
}

// The shape of words to be made: a word with more digits than a shape
// holds does not fit in memory either.
Shape WordShape(const Int& letters, const Int& digits) {
  return ShapeOf(letters, digits, PyExc_MemoryError,
                 ": a word that long does not fit in memory");
}

// The shape of a count of words, which makes none.
Shape CountedShape(const Int& letters, const Int& digits) {
  return ShapeOf(letters, digits, PyExc_OverflowError,
                 " is more than a shape holds, " + std::to_string(kMaxDigits));
}

std::optional<std::uint64_t> Seed(const std::optional<Int>& seed) {
  if (!seed) return std::nullopt;
  const std::optional<std::uint64_t> s = NonNegative(*seed, "seed", kMost64);
  if (!s) throw py::value_error("seed must be below 2**64, not " + Repr(*seed));
  return s;
}

// Thrown out of the library, across C++ frames only, when a signal's
// Python handler raised while a call ran; the Python error stays set.
struct Interrupted {};

// Runs the signal handlers that Python has pending, the GIL held: Ctrl-C
// raises KeyboardInterrupt at once rather than once the call is done.
void CheckSignals() {
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) throw Interrupted{};
}

// The thread that runs Python's signal handlers, the interpreter's main
// thread, as the module found it on import.
constinit unsigned long main_thread = 0;

// Draws from engine, looking at Python's pending signals about every
// millisecond on the main thread, and never on another, where Python runs
// no handler: a long word, a phrase or a batch, made without the GIL, can
// still be interrupted. The clock is read every 64 draws, as a draw may
// cost a page fault where a unique batch touches its list of numbers. The
// values are engine's, in its order, so a seed gives the same words as on
// the engine itself.
template <typename G>
class Interruptible {
 public:
  using result_type = typename G::result_type;
  static constexpr result_type min() { return G::min(); }
  static constexpr result_type max() { return G::max(); }
  explicit Interruptible(G& engine)
      : engine_(engine), main_(PyThread_get_thread_ident() == main_thread) {}
  result_type operator()() {
    if (main_ && (++draws_ & 0x3f) == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now - checked_ >= std::chrono::milliseconds(1)) {
        checked_ = now;
        CheckSignals();
      }
    }
    return engine_();
  }

 private:
  G& engine_;
  bool main_;
  std::uint64_t draws_ = 0;
  std::chrono::steady_clock::time_point checked_ =
      std::chrono::steady_clock::now();
};

// The Python error for what the library threw: MemoryError, with
// what_does_not_fit, for memory, and OSError with the errno for the
// system's random source, as the os module raises it.
[[noreturn]] void RaiseFor(std::exception_ptr thrown,
                           const std::string& what_does_not_fit) {
  try {
    std::rethrow_exception(thrown);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  } catch (const py::error_already_set&) {
    throw;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  } catch (const std::system_error& e) {
    py::object error = py::reinterpret_steal<py::object>(
        PyObject_CallFunction(PyExc_OSError, "is", e.code().value(), e.what()));
    if (!error) throw py::error_already_set();
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())),
                    error.ptr());
    throw py::error_already_set();
  }
  Raise(PyExc_MemoryError, what_does_not_fit + " not fit in memory");
}

// Runs make(engine) without the GIL on the engine that the seed asks for,
// std::mt19937_64(seed) or the system's source, wrapped to let Ctrl-C
// through; what the library throws is raised as RaiseFor says.
template <typename Make>
void WithEngine(const std::optional<std::uint64_t>& seed,
                const std::string& what_does_not_fit, Make make) {
  try {
    py::gil_scoped_release release;
    if (seed) {
      std::mt19937_64 seeded(*seed);
      Interruptible<std::mt19937_64> engine(seeded);
      make(engine);
    } else {
      SystemRandom system;
      Interruptible<SystemRandom> engine(system);
      make(engine);
    }
  } catch (...) {
    RaiseFor(std::current_exception(), what_does_not_fit);
  }
}

// A Python str of size characters to write ASCII into, or MemoryError
// with what_does_not_fit.
py::str NewStr(std::uint64_t size, const std::string& what_does_not_fit) {
  PyObject* s = size <= kMostInList
                    ? PyUnicode_New(static_cast<Py_ssize_t>(size), 127)
                    : nullptr;
  if (s == nullptr) {
    PyErr_Clear();
    Raise(PyExc_MemoryError, what_does_not_fit + " not fit in memory");
  }
  return py::reinterpret_steal<py::str>(s);
}

py::str ToStr(const std::string& s, const std::string& what_does_not_fit) {
  py::str out = NewStr(s.size(), what_does_not_fit);
  std::memcpy(PyUnicode_DATA(out.ptr()), s.data(), s.size());
  return out;
}

// Words are made and put into the list this many at a time, the GIL
// released for each chunk and the signals looked at between them.
constexpr std::size_t kChunk = 4096;

// A list of n places to fill, or MemoryError when Python cannot hold it.
py::list NewList(std::uint64_t n, const std::string& what_does_not_fit) {
  PyObject* list =
      n <= kMostInList ? PyList_New(static_cast<Py_ssize_t>(n)) : nullptr;
  if (list == nullptr) {
    PyErr_Clear();
    Raise(PyExc_MemoryError, what_does_not_fit + " not fit in memory");
  }
  return py::reinterpret_steal<py::list>(list);
}

// A new list of n places, filled in order by Put: should the filling stop,
// the list is cut to the places filled, so that freeing it does not read
// through the rest, which for a long list the system has not even mapped.
class Filling {
 public:
  Filling(std::uint64_t n, const std::string& what_does_not_fit)
      : list_(NewList(n, what_does_not_fit)) {}
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;
  ~Filling() {
    if (list_ && filled_ < PyList_GET_SIZE(list_.ptr())) {
      Py_SET_SIZE(list_.ptr(), filled_);
    }
  }

  // Puts strings into the next places, as Python strs.
  void Put(std::span<const std::string> strings,
           const std::string& what_does_not_fit) {
    for (const std::string& s : strings) {
      PyList_SET_ITEM(list_.ptr(), filled_,
                      ToStr(s, what_does_not_fit).release().ptr());
      ++filled_;
    }
  }

  py::list Done() { return std::move(list_); }

 private:
  py::list list_;
  Py_ssize_t filled_ = 0;
};

// n strings of make(engine), all from one engine, chunk by chunk into a
// list: the same strings as n calls on the engine, in order.
template <typename Make>
py::list Batch(std::uint64_t n, const std::optional<std::uint64_t>& seed,
               const std::string& what_does_not_fit, Make make) {
  Filling out(n, what_does_not_fit);
  std::vector<std::string> chunk;
  auto fill = [&](auto& engine) {
    for (std::uint64_t at = 0; at < n; at += chunk.size()) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, n - at));
      chunk.clear();
      chunk.reserve(size);
      for (std::size_t i = 0; i < size; ++i) chunk.push_back(make(engine));
      py::gil_scoped_acquire gil;
      out.Put(chunk, what_does_not_fit);
      if (PyErr_CheckSignals() != 0) throw Interrupted{};
    }
  };
  WithEngine(seed, what_does_not_fit, fill);
  return out.Done();
}

std::string OfShape(const Int& letters, const Int& digits) {
  return "of " + Repr(letters) + " letters and " + Repr(digits) + " digits";
}

// One word from the system's source, written into its Python str a piece
// at a time: a long word costs its own size once, and Ctrl-C stops it
// between pieces. The letters come from Word with the word's coin; the
// digits as words of digits alone, whose coins decide nothing, each digit
// drawn as a word's is: the same word, of the same chances, as one call of
// Word, which no seed is promised to repeat.
// The list a call takes, or nullptr: none.
using Exclude = const Exclusions*;

// Raises the library's refusal as ValueError.
void Check(const base::Error& error) {
  if (!error.ok()) throw py::value_error(error.message());
}

py::str PyWord(const Int& letters, const Int& digits, Exclude exclude) {
  const Shape shape = WordShape(letters, digits);
  const std::string too_long = "a word " + OfShape(letters, digits) + " does";
  if (exclude != nullptr) {
    // Drawn whole, as a word that holds a string is drawn again.
    Check(internal::CheckDrawable(shape, *exclude, 1));
    std::string word;
    WithEngine(std::nullopt, too_long, [&](auto& engine) {
      static_cast<void>(Word(shape, *exclude, engine, &word));
    });
    return ToStr(word, too_long);
  }
  constexpr int kPiece = 1 << 16;
  std::string run;
  SystemRandom system;
  try {
    run = Word(Shape{shape.letters, 0}, system);
  } catch (...) {
    RaiseFor(std::current_exception(), too_long);
  }
  const auto size = run.size() + static_cast<std::uint64_t>(shape.digits);
  py::str out = NewStr(size, too_long);
  char* text = static_cast<char*>(PyUnicode_DATA(out.ptr()));
  std::memcpy(text, run.data(), run.size());
  WithEngine(std::nullopt, too_long, [&](auto& engine) {
    for (std::uint64_t at = run.size(); at < size;) {
      const auto piece =
          static_cast<int>(std::min<std::uint64_t>(kPiece, size - at));
      const std::string part = Word(Shape{0, piece}, engine);
      std::memcpy(text + at, part.data(), part.size());
      at += part.size();
    }
  });
  return out;
}

// A batch of n distinct words, or ValueError naming the pool when it holds
// fewer; the library refuses such a count before anything is drawn.
py::list UniqueBatch(const Int& n, std::optional<std::uint64_t> count,
                     Shape shape, const std::optional<std::uint64_t>& seed,
                     const std::string& what_does_not_fit, Exclude exclude) {
  std::vector<std::string> words;
  base::Error error;
  if (!count) {
    // 2**64 or more: past every pool the library counts, unless its count
    // saturated. The library's message, for the largest count it takes,
    // with this one.
    const std::uint64_t pool =
        exclude != nullptr ? PoolSize(shape, *exclude) : PoolSize(shape);
    if (pool == kMost64) {
      Raise(PyExc_MemoryError, what_does_not_fit + " not fit in memory");
    }
    error =
        exclude != nullptr
            ? UniqueWords(shape, *exclude, kMost64, std::mt19937_64(), &words)
            : UniqueWords(shape, kMost64, std::mt19937_64(), &words);
    std::string message = error.message();
    const std::string largest = std::to_string(kMost64);
    const std::size_t at = message.find(largest);
    if (at != std::string::npos) message.replace(at, largest.size(), Repr(n));
    throw py::value_error(message);
  }
  WithEngine(seed, what_does_not_fit, [&](auto& engine) {
    error = exclude != nullptr
                ? UniqueWords(shape, *exclude, *count, engine, &words)
                : UniqueWords(shape, *count, engine, &words);
  });
  if (!error.ok()) throw py::value_error(error.message());
  Filling out(words.size(), what_does_not_fit);
  for (std::size_t at = 0; at < words.size(); at += kChunk) {
    out.Put(std::span(words).subspan(at, std::min(kChunk, words.size() - at)),
            what_does_not_fit);
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  return out.Done();
}

std::string Describe(std::uint64_t n, const Int& letters, const Int& digits) {
  return std::to_string(n) + " words " + OfShape(letters, digits);
}

py::list PyWords(const Int& n, const Int& letters, const Int& digits,
                 Flag unique, const std::optional<Int>& seed, Exclude exclude) {
  // A unique batch past what a list holds may still be past its pool, which
  // is the error to give.
  const std::optional<std::uint64_t> count =
      NonNegative(n, "n", unique.value ? kMost64 : kMostInList);
  if (!count && !unique.value) {
    Raise(PyExc_MemoryError, "n=" + Repr(n) + " words do not fit in memory");
  }
  const Shape shape = WordShape(letters, digits);
  const std::optional<std::uint64_t> s = Seed(seed);
  const std::string too_many = count ? Describe(*count, letters, digits) + " do"
                                     : "n=" + Repr(n) + " words do";
  if (unique.value) return UniqueBatch(n, count, shape, s, too_many, exclude);
  if (exclude != nullptr) {
    Check(internal::CheckDrawable(shape, *exclude, *count));
    return Batch(*count, s, too_many, [&](auto& engine) {
      auto draw = [&engine](std::uint64_t bound) {
        return internal::Uniform(bound, engine);
      };
      return internal::MakeWordWithout(shape, *exclude, internal::Drawer(draw));
    });
  }
  return Batch(*count, s, too_many,
               [shape](auto& engine) { return Word(shape, engine); });
}

// What each phrase of bits takes: its length, from the count of its words
// and the length of a word, and the message for when it does not fit. A
// phrase that could never fit is refused before any of it is drawn. The
// letters a word has are Word's, asked of it on an engine of its own.
struct PhraseSize {
  std::uint64_t length;
  std::string too_long;
};

PhraseSize SizeOfPhrase(double bits, Shape shape, std::string_view sep,
                        const Int& letters, const Int& digits,
                        Exclude exclude) {
  std::uint64_t count = 0;
  const base::Error error = exclude != nullptr
                                ? PhraseWords(bits, shape, *exclude, &count)
                                : PhraseWords(bits, shape, &count);
  if (!error.ok()) throw py::value_error(error.message());
  if (exclude != nullptr) {
    Check(internal::CheckDrawable(shape, *exclude, count));
  }
  PhraseSize size{0, Describe(count, letters, digits) + " do"};
  if (count == 0) return size;
  const std::uint64_t word =
      Word(Shape{shape.letters, 0}, std::mt19937_64()).size() +
      static_cast<std::uint64_t>(shape.digits);
  const std::uint64_t each = word + sep.size();
  if (count > (kMostInList + sep.size()) / each) {
    Raise(PyExc_MemoryError, size.too_long + " not fit in memory");
  }
  size.length = count * each - sep.size();
  return size;
}

// Phrase, whose errors SizeOfPhrase has already raised.
template <typename G>
std::string MakePhrase(double bits, Shape shape, std::string_view sep,
                       G& engine, Exclude exclude) {
  std::string phrase;
  const base::Error error =
      exclude != nullptr ? Phrase(bits, shape, *exclude, sep, engine, &phrase)
                         : Phrase(bits, shape, sep, engine, &phrase);
  if (!error.ok()) throw py::value_error(error.message());
  return phrase;
}

py::str PyPhrase(double bits, const Int& letters, const Int& digits,
                 const std::string& sep, const std::optional<Int>& seed,
                 Exclude exclude) {
  const Shape shape = WordShape(letters, digits);
  const std::optional<std::uint64_t> s = Seed(seed);
  const PhraseSize size =
      SizeOfPhrase(bits, shape, sep, letters, digits, exclude);
  // The str first, so that a phrase too long for memory fails at once.
  py::str out = NewStr(size.length, size.too_long);
  std::string phrase;
  WithEngine(s, size.too_long, [&](auto& engine) {
    phrase = MakePhrase(bits, shape, sep, engine, exclude);
  });
  std::memcpy(PyUnicode_DATA(out.ptr()), phrase.data(), phrase.size());
  return out;
}

py::list PyPhrases(const Int& n, double bits, const Int& letters,
                   const Int& digits, const std::string& sep,
                   const std::optional<Int>& seed, Exclude exclude) {
  const std::optional<std::uint64_t> count = NonNegative(n, "n", kMostInList);
  const std::string too_many = "n=" + Repr(n) + " phrases do";
  if (!count) Raise(PyExc_MemoryError, too_many + " not fit in memory");
  const Shape shape = WordShape(letters, digits);
  const std::optional<std::uint64_t> s = Seed(seed);
  const PhraseSize size =
      SizeOfPhrase(bits, shape, sep, letters, digits, exclude);
  // One phrase first, as phrase() would: one too long for memory fails at
  // once.
  NewStr(size.length, size.too_long);
  return Batch(*count, s, too_many, [&](auto& engine) {
    return MakePhrase(bits, shape, sep, engine, exclude);
  });
}

// The exact number of words of the shape: its letter runs, at most
// 1,669,625, times 10**digits, in Python's integers. Past kMaxPoolDigits
// digits the count is refused: Python takes seconds to make a power of ten
// of millions of digits, and by default refuses to print one of more than
// 4300.
constexpr std::uint64_t kMaxPoolDigits = 4300;

py::int_ PyPoolSize(const Int& letters, const Int& digits, Exclude exclude) {
  const Shape shape = CountedShape(letters, digits);
  if (exclude != nullptr) {
    // Counted exactly below 2**64 - 1 only.
    const std::uint64_t left = PoolSize(shape, *exclude);
    if (left == kMost64) {
      Raise(PyExc_OverflowError,
            "the words " + OfShape(letters, digits) +
                " without the excluded strings are 2**64 - 1 or more; "
                "entropy_bits() measures such a shape");
    }
    return py::int_(left);
  }
  if (static_cast<std::uint64_t>(std::max(shape.digits, 0)) > kMaxPoolDigits) {
    Raise(PyExc_OverflowError,
          "digits=" + Repr(digits) + " gives a pool of more than 10**" +
              std::to_string(kMaxPoolDigits) +
              " words; entropy_bits() measures such a shape");
  }
  const py::int_ runs(PoolSize(Shape{shape.letters, 0}));
  const py::int_ power = py::reinterpret_steal<py::int_>(PyNumber_Power(
      py::int_(10).ptr(), py::int_(std::max(shape.digits, 0)).ptr(), Py_None));
  if (!power) throw py::error_already_set();
  auto pool = py::reinterpret_steal<py::int_>(
      PyNumber_Multiply(runs.ptr(), power.ptr()));
  if (!pool) throw py::error_already_set();
  return pool;
}

double PyEntropyBits(const Int& letters, const Int& digits, Exclude exclude) {
  const Shape shape = CountedShape(letters, digits);
  if (exclude == nullptr) return EntropyBits(shape);
  double bits = 0;
  Check(EntropyBits(shape, *exclude, &bits));
  return bits;
}

double PyMinEntropyBits(const Int& letters, const Int& digits,
                        Exclude exclude) {
  const Shape shape = CountedShape(letters, digits);
  if (exclude == nullptr) return MinEntropyBits(shape);
  double bits = 0;
  Check(MinEntropyBits(shape, *exclude, &bits));
  return bits;
}

// The strings of a Python iterable of str, for a list to exclude.
std::vector<std::string> StringsOf(const py::iterable& strings) {
  std::vector<std::string> out;
  for (const py::handle item : strings) {
    if (!PyUnicode_Check(item.ptr())) {
      throw py::type_error("exclude holds strings, not " +
                           std::string(Py_TYPE(item.ptr())->tp_name));
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(item.ptr(), &size);
    if (text == nullptr) throw py::error_already_set();
    out.emplace_back(text, static_cast<std::size_t>(size));
  }
  return out;
}

Exclusions NewExclusions(const py::iterable& strings) {
  const std::vector<std::string> owned = StringsOf(strings);
  Exclusions list;
  Check(MakeExclusions(owned, &list));
  return list;
}

// The list of a file's strings, each named by its line in a refusal.
Exclusions ExclusionsOfLines(const py::iterable& strings,
                             const std::vector<std::uint64_t>& lines) {
  const std::vector<std::string> owned = StringsOf(strings);
  const std::vector<std::string_view> views(owned.begin(), owned.end());
  Exclusions list;
  Check(internal::MakeExclusionsOfLines(views, lines, &list));
  return list;
}

// How many words of the shape a phrase of bits takes, as PhraseWords says.
std::uint64_t PyPhraseWords(double bits, const Int& letters, const Int& digits,
                            Exclude exclude) {
  std::uint64_t count = 0;
  const Shape shape = CountedShape(letters, digits);
  const base::Error error = exclude != nullptr
                                ? PhraseWords(bits, shape, *exclude, &count)
                                : PhraseWords(bits, shape, &count);
  if (!error.ok()) throw py::value_error(error.message());
  return count;
}

}  // namespace
}  // namespace pronix::python

PYBIND11_MODULE(_pronix, m) {
  using namespace pronix::python;
  namespace py = pybind11;
  m.doc() =
      "The extension behind the package pronix, whose functions of the same "
      "names document these; import pronix instead.";
  m.attr("__version__") = PRONIX_PYTHON_VERSION;
  main_thread = py::module_::import("threading")
                    .attr("main_thread")()
                    .attr("ident")
                    .cast<unsigned long>();

  py::class_<pronix::Exclusions>(m, "Exclusions",
                                 "pronix.Exclusions, without its "
                                 "documentation.")
      .def(py::init(&NewExclusions), py::arg("strings"));
  m.def("exclusions_of_lines", &ExclusionsOfLines, py::arg("strings"),
        py::arg("lines"),
        "An Exclusions whose refusals name each string by its line.");

  // The defaults of every shape are the library's.
  constexpr pronix::Shape kShape{};
  constexpr double kBits = 64;
  m.def("word", &PyWord, py::arg("letters") = kShape.letters,
        py::arg("digits") = kShape.digits, py::kw_only(),
        py::arg("exclude") = py::none(),
        "pronix.word, without its documentation.");
  m.def("words", &PyWords, py::arg("n"), py::arg("letters") = kShape.letters,
        py::arg("digits") = kShape.digits, py::kw_only(),
        py::arg("unique") = Flag{false}, py::arg("seed") = py::none(),
        py::arg("exclude") = py::none(),
        "pronix.words, without its documentation.");
  m.def("phrase", &PyPhrase, py::arg("bits") = kBits,
        py::arg("letters") = kShape.letters, py::arg("digits") = kShape.digits,
        py::arg("sep") = "-", py::kw_only(), py::arg("seed") = py::none(),
        py::arg("exclude") = py::none(),
        "pronix.phrase, without its documentation.");
  m.def("phrases", &PyPhrases, py::arg("n"), py::arg("bits") = kBits,
        py::arg("letters") = kShape.letters, py::arg("digits") = kShape.digits,
        py::arg("sep") = "-", py::kw_only(), py::arg("seed") = py::none(),
        py::arg("exclude") = py::none(),
        "pronix.phrases, without its documentation.");
  m.def("pool_size", &PyPoolSize, py::arg("letters") = kShape.letters,
        py::arg("digits") = kShape.digits, py::kw_only(),
        py::arg("exclude") = py::none(),
        "pronix.pool_size, without its documentation.");
  m.def("entropy_bits", &PyEntropyBits, py::arg("letters") = kShape.letters,
        py::arg("digits") = kShape.digits, py::kw_only(),
        py::arg("exclude") = py::none(),
        "pronix.entropy_bits, without its documentation.");
  m.def("min_entropy_bits", &PyMinEntropyBits,
        py::arg("letters") = kShape.letters, py::arg("digits") = kShape.digits,
        py::kw_only(), py::arg("exclude") = py::none(),
        "pronix.min_entropy_bits, without its documentation.");
  m.def("phrase_words", &PyPhraseWords, py::arg("bits") = kBits,
        py::arg("letters") = kShape.letters, py::arg("digits") = kShape.digits,
        py::kw_only(), py::arg("exclude") = py::none(),
        "pronix.phrase_words, without its documentation.");
}
