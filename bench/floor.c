/* The floor for one word: a static C program that writes five bytes to
 * standard error and exits. Nothing a real command does can start faster. */
#include <unistd.h>

int main(void) {
  (void)write(STDERR_FILENO, "kaz42", 5);
  return 0;
}
