// Solves a system of three equations held in memory with the gauss library
// and prints its solution.
#include <gauss/gauss.h>

#include <cstdio>

int main() {
  const float a[] = {4, -2, 1, -2, 4, -2, 1, -2, 4};  // row after row
  const float b[] = {8.25f, -13.5f, 18};
  const gauss::Solution s = gauss::solve(gauss::System(3, a, b));
  if (s.outcome != gauss::Outcome::kSolved) return 1;
  std::printf("gauss %s\n", gauss::version());
  for (std::size_t j = 0; j < s.x.size(); ++j) std::printf("x%zu = %.9g\n", j, s.x[j]);
}
