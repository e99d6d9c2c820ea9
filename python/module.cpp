// pronix._pronix, the extension behind the Python package pronix: the word
// generator's functions with Python's types and errors. The words
// themselves are made by the C++ library; this file only converts.
#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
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

}  // namespace pronix::python

namespace pybind11::detail {

// True for a bool, and for the booleans of libraries that follow numpy's
// scalar protocol, whose dtype is of kind "b": numpy.bool_ stands for an
// int (__index__) where bool is an int itself, and both are slips as a
// count.
inline bool IsBoolLike(handle src) {
  if (PyBool_Check(src.ptr())) return true;
  PyObject* dtype = PyObject_GetAttrString(src.ptr(), "dtype");
  if (dtype == nullptr) {
    PyErr_Clear();
    return false;
  }
  PyObject* kind = PyObject_GetAttrString(dtype, "kind");
  Py_DECREF(dtype);
  if (kind == nullptr) {
    PyErr_Clear();
    return false;
  }
  const bool boolean =
      PyUnicode_Check(kind) && PyUnicode_CompareWithASCIIString(kind, "b") == 0;
  Py_DECREF(kind);
  return boolean;
}

template <>
struct type_caster<pronix::python::Int> {
  PYBIND11_TYPE_CASTER(pronix::python::Int, const_name("int"));

  bool load(handle src, bool /*convert*/) {
    if (!src || !PyIndex_Check(src.ptr()) || IsBoolLike(src)) return false;
    PyObject* index = PyNumber_Index(src.ptr());
    if (index == nullptr) {
      PyErr_Clear();
      return false;
    }
    value.value = reinterpret_steal<int_>(index);
    return true;
  }

  static handle cast(const pronix::python::Int& src, return_value_policy,
                     handle) {
    return src.value.inc_ref();
  }
};

}  // namespace pybind11::detail

namespace pronix::python {
namespace {

[[noreturn]] void Raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

std::string Repr(const Int& i) { return py::repr(i.value).cast<std::string>(); }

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

// The shape of a word to be made: a word with more digits than a shape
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

// Thrown out of the library, across C++ frames only, when a signal's
// Python handler raised while a call ran; the Python error stays set.
struct Interrupted {};

// Runs the signal handlers that Python has pending, the GIL held: Ctrl-C
// raises KeyboardInterrupt at once rather than once the call is done.
void CheckSignals() {
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) throw Interrupted{};
}

// Draws from engine, looking at Python's pending signals every 2^16 draws
// (well under a millisecond): one long word, or a unique batch, made
// without the GIL can still be interrupted. The values are engine's, in
// its order, so a seed gives the same words as on the engine itself.
template <typename G>
class Interruptible {
 public:
  using result_type = typename G::result_type;
  static constexpr result_type min() { return G::min(); }
  static constexpr result_type max() { return G::max(); }
  explicit Interruptible(G& engine) : engine_(engine) {}
  result_type operator()() {
    if ((++draws_ & 0xffff) == 0) CheckSignals();
    return engine_();
  }

 private:
  G& engine_;
  std::uint64_t draws_ = 0;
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

// Words are made and put into the list this many at a time, the GIL
// released for each chunk and the signals looked at between them.
constexpr std::size_t kChunk = 4096;

// Puts words[begin, end) into list at the same places, as Python strings.
void Store(const py::list& list, std::size_t at,
           const std::vector<std::string>& words, std::size_t begin,
           std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    PyObject* s = PyUnicode_FromStringAndSize(
        words[i].data(), static_cast<Py_ssize_t>(words[i].size()));
    if (s == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(at + i - begin), s);
  }
}

// A list of n places to fill, or MemoryError when Python cannot hold it.
py::list NewList(std::uint64_t n, const std::string& what_does_not_fit) {
  auto out =
      py::reinterpret_steal<py::list>(PyList_New(static_cast<Py_ssize_t>(n)));
  if (!out) {
    PyErr_Clear();
    Raise(PyExc_MemoryError, what_does_not_fit + " not fit in memory");
  }
  return out;
}

// n words of Word's, all from one engine, chunk by chunk into the list:
// the same words as n calls on the engine, in order.
template <typename G>
py::list Batch(std::uint64_t n, Shape shape, G&& engine,
               const std::string& what_does_not_fit) {
  py::list out = NewList(n, what_does_not_fit);
  Interruptible<std::remove_reference_t<G>> interruptible(engine);
  std::vector<std::string> chunk;
  try {
    for (std::uint64_t at = 0; at < n; at += chunk.size()) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, n - at));
      {
        py::gil_scoped_release release;
        chunk.clear();
        chunk.reserve(size);
        for (std::size_t i = 0; i < size; ++i)
          chunk.push_back(Word(shape, interruptible));
      }
      Store(out, static_cast<std::size_t>(at), chunk, 0, chunk.size());
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  } catch (const py::error_already_set&) {
    throw;
  } catch (...) {
    RaiseFor(std::current_exception(), what_does_not_fit);
  }
  return out;
}

// The words into a new list, kChunk at a time with the signals looked at
// between.
py::list ToList(const std::vector<std::string>& words,
                const std::string& what_does_not_fit) {
  py::list out = NewList(words.size(), what_does_not_fit);
  for (std::size_t at = 0; at < words.size(); at += kChunk) {
    Store(out, at, words, at, std::min(words.size(), at + kChunk));
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  return out;
}

// n distinct words from engine, as UniqueWords makes them.
template <typename G>
py::list Unique(std::uint64_t n, Shape shape, G&& engine,
                const std::string& what_does_not_fit) {
  std::vector<std::string> words;
  base::Error error;
  try {
    py::gil_scoped_release release;
    Interruptible<std::remove_reference_t<G>> interruptible(engine);
    error = UniqueWords(shape, n, interruptible, &words);
  } catch (...) {
    RaiseFor(std::current_exception(), what_does_not_fit);
  }
  if (!error.ok()) throw py::value_error(error.message());
  return ToList(words, what_does_not_fit);
}

std::string Describe(std::uint64_t n, const Int& letters, const Int& digits) {
  return std::to_string(n) + " words of " + Repr(letters) + " letters and " +
         Repr(digits) + " digits";
}

py::str PyWord(const Int& letters, const Int& digits) {
  const Shape shape = WordShape(letters, digits);
  std::string w;
  try {
    py::gil_scoped_release release;
    SystemRandom engine;
    w = Word(shape, Interruptible<SystemRandom>(engine));
  } catch (...) {
    RaiseFor(std::current_exception(), "a word of " + Repr(letters) +
                                           " letters and " + Repr(digits) +
                                           " digits does");
  }
  return py::str(w.data(), w.size());
}

py::list PyWords(const Int& n, const Int& letters, const Int& digits,
                 bool unique, const std::optional<Int>& seed) {
  const std::optional<std::uint64_t> count = NonNegative(
      n, "n",
      static_cast<std::uint64_t>(std::numeric_limits<Py_ssize_t>::max()));
  if (!count)
    Raise(PyExc_MemoryError, "n=" + Repr(n) + " words do not fit in memory");
  const Shape shape = WordShape(letters, digits);
  std::optional<std::uint64_t> s;
  if (seed) {
    s = NonNegative(*seed, "seed", std::numeric_limits<std::uint64_t>::max());
    if (!s) {
      throw py::value_error("seed must be below 2**64, not " + Repr(*seed));
    }
  }
  const std::string too_many = Describe(*count, letters, digits) + " do";
  if (unique && s) return Unique(*count, shape, std::mt19937_64(*s), too_many);
  if (unique) return Unique(*count, shape, SystemRandom{}, too_many);
  if (s) return Batch(*count, shape, std::mt19937_64(*s), too_many);
  return Batch(*count, shape, SystemRandom{}, too_many);
}

// The exact number of words of the shape: its letter runs, at most
// 1,669,625, times 10**digits, in Python's integers. Past kMaxPoolDigits
// digits the count is refused: Python takes seconds to make a power of ten
// of millions of digits, and by default refuses to print one of more than
// 4300.
constexpr std::uint64_t kMaxPoolDigits = 4300;

py::int_ PyPoolSize(const Int& letters, const Int& digits) {
  const Shape shape = CountedShape(letters, digits);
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

double PyEntropyBits(const Int& letters, const Int& digits) {
  return EntropyBits(CountedShape(letters, digits));
}

double PyMinEntropyBits(const Int& letters, const Int& digits) {
  return MinEntropyBits(CountedShape(letters, digits));
}

// How many words of the shape a phrase of bits takes, as PhraseWords says.
std::uint64_t PyPhraseWords(double bits, const Int& letters,
                            const Int& digits) {
  std::uint64_t count = 0;
  const base::Error error =
      PhraseWords(bits, CountedShape(letters, digits), &count);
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

  m.def("word", &PyWord, py::arg("letters") = 3, py::arg("digits") = 2,
        "pronix.word, without its documentation.");
  m.def("words", &PyWords, py::arg("n"), py::arg("letters") = 3,
        py::arg("digits") = 2, py::kw_only(),
        py::arg("unique").noconvert() = false, py::arg("seed") = py::none(),
        "pronix.words, without its documentation.");
  m.def("pool_size", &PyPoolSize, py::arg("letters") = 3, py::arg("digits") = 2,
        "pronix.pool_size, without its documentation.");
  m.def("entropy_bits", &PyEntropyBits, py::arg("letters") = 3,
        py::arg("digits") = 2,
        "pronix.entropy_bits, without its documentation.");
  m.def("min_entropy_bits", &PyMinEntropyBits, py::arg("letters") = 3,
        py::arg("digits") = 2,
        "pronix.min_entropy_bits, without its documentation.");
  m.def("phrase_words", &PyPhraseWords, py::arg("bits") = 64.0,
        py::arg("letters") = 3, py::arg("digits") = 2,
        "pronix.phrase_words, without its documentation.");
}
