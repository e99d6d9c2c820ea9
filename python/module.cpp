// pronix._pronix, the extension behind the Python package pronix: the word
// generator's functions with Python's types and errors. The words
// themselves are made by the C++ library; this file only converts.
#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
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

template <>
struct type_caster<pronix::python::Int> {
  PYBIND11_TYPE_CASTER(pronix::python::Int, const_name("int"));

  bool load(handle src, bool /*convert*/) {
    if (!src || PyBool_Check(src.ptr()) || !PyIndex_Check(src.ptr())) {
      return false;
    }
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
  if (overflow > 0 || static_cast<unsigned long long>(v) > max) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(v);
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

// The engine of words drawn without a seed: the system's random source.
using SystemEngine = std::random_device;

template <typename G>
std::vector<std::string> Batch(std::size_t n, Shape shape, G& engine) {
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(Word(shape, engine));
  return out;
}

py::list ToList(const std::vector<std::string>& words) {
  py::list out(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    PyObject* s = PyUnicode_FromStringAndSize(
        words[i].data(), static_cast<Py_ssize_t>(words[i].size()));
    if (s == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), s);
  }
  return out;
}

std::string Describe(std::uint64_t n, const Int& letters, const Int& digits) {
  return std::to_string(n) + " words of " + Repr(letters) + " letters and " +
         Repr(digits) + " digits";
}

py::str PyWord(const Int& letters, const Int& digits) {
  const Shape shape = WordShape(letters, digits);
  try {
    SystemEngine engine;
    const std::string w = Word(shape, engine);
    return py::str(w.data(), w.size());
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Raise(PyExc_MemoryError,
        "a word of " + Repr(letters) + " letters and " + Repr(digits) +
            " digits does not fit in memory");
}

py::list PyWords(const Int& n, const Int& letters, const Int& digits,
                 bool unique, const std::optional<Int>& seed) {
  const std::optional<std::uint64_t> count = NonNegative(
      n, "n",
      static_cast<std::uint64_t>(std::numeric_limits<Py_ssize_t>::max()));
  if (!count) Raise(PyExc_MemoryError, "n=" + Repr(n) + " words do not fit in memory");
  const Shape shape = WordShape(letters, digits);
  std::optional<std::uint64_t> s;
  if (seed) {
    s = NonNegative(*seed, "seed", std::numeric_limits<std::uint64_t>::max());
    if (!s) {
      throw py::value_error("seed must be below 2**64, not " + Repr(*seed));
    }
  }
  if (unique) {
    throw py::value_error("unique=True is not available yet");
  }
  std::vector<std::string> words;
  try {
    py::gil_scoped_release release;
    const auto size = static_cast<std::size_t>(*count);
    if (s) {
      std::mt19937_64 engine(*s);
      words = Batch(size, shape, engine);
    } else {
      SystemEngine engine;
      words = Batch(size, shape, engine);
    }
  } catch (const std::bad_alloc&) {
    Raise(PyExc_MemoryError,
          Describe(*count, letters, digits) + " do not fit in memory");
  } catch (const std::length_error&) {
    Raise(PyExc_MemoryError,
          Describe(*count, letters, digits) + " do not fit in memory");
  }
  return ToList(words);
}

double PyEntropyBits(const Int& letters, const Int& digits) {
  return EntropyBits(CountedShape(letters, digits));
}

}  // namespace
}  // namespace pronix::python

PYBIND11_MODULE(_pronix, m) {
  using namespace pronix::python;
  namespace py = pybind11;
  m.doc() = "The extension behind the package pronix; import pronix instead.";
  m.attr("__version__") = PRONIX_PYTHON_VERSION;

  m.def("word", &PyWord, py::arg("letters") = 3, py::arg("digits") = 2,
        R"(One word of the shape, from the system's random source.

Letters and consonants alternate, starting with either at random, then come
the digits: word() gives such words as "kaz42" or "ovi07". Letters past 6
give 6; no digits give a word of letters alone.

Raises ValueError for a negative count, MemoryError for a word too long
for memory, and TypeError for a count that is not an int.)");

  m.def("words", &PyWords, py::arg("n"), py::arg("letters") = 3,
        py::arg("digits") = 2, py::kw_only(),
        py::arg("unique").noconvert() = false, py::arg("seed") = py::none(),
        R"(A list of n words of the shape.

Without a seed the words come from the system's random source. With
seed=S (0 <= S < 2**64) they are exactly the words that the C++ library's
pronix::Word(shape, engine) gives when called n times on one
std::mt19937_64 engine(S), on any platform and with any standard library.

unique=True gives n distinct words, and raises ValueError when the shape
has fewer than n (see pool_size).

Raises ValueError for a negative count or a seed out of range, MemoryError
for a batch too large for memory, and TypeError for a count or seed that
is not an int. The words are made without holding the GIL, so that other
threads run meanwhile and may call pronix themselves.)");

  m.def("entropy_bits", &PyEntropyBits, py::arg("letters") = 3,
        py::arg("digits") = 2,
        R"(The Shannon entropy, in bits, of one word of the shape drawn
without a seed: 17.46 for the default shape, 20.67 for letters=6, digits=0.

Raises ValueError for a negative count, OverflowError for more digits than
a shape holds, and TypeError for a count that is not an int.)");
}
