// The harness under node is a command-line program like the native one: it
// sees the process's environment (TMPDIR for its temporary save directory,
// EG_CPU_REPORT and the rest), not the stand-in values a page gets.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (typeof process === 'object' && process.env) Object.assign(ENV, process.env);
});
