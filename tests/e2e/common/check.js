// Runs a page's named checks once the bridge is ready, reports one line per check through the
// Console service and ends with the verdict line the launcher's self-test mode waits for.
(function () {
  const checks = [];
  const withTimeout = (promise, ms, name) =>
    Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('no answer within ' + ms + ' ms (' + name + ')')), ms))]);

  window.e2e = {
    check(name, run, timeoutMs = 15000) {
      checks.push({ name, run, timeoutMs });
    },
    expect(condition, detail) {
      if (!condition) throw new Error(detail);
    },
    equal(actual, expected, what) {
      const a = JSON.stringify(actual);
      const e = JSON.stringify(expected);
      if (a !== e) throw new Error(what + ': expected ' + e + ', got ' + a);
    },
    call(service, action, args) {
      return new Promise((resolve, reject) => tavolin.exec(resolve, reject, service, action, args));
    },
    async start() {
      await tavolin.ready();
      const failed = [];
      for (const { name, run, timeoutMs } of checks) {
        let detail;
        try {
          detail = String(await withTimeout(Promise.resolve().then(run), timeoutMs, name));
          tavolin.console.log('check ' + name + ': PASS - ' + detail);
        } catch (error) {
          detail = error && error.message ? error.message : String(error);
          failed.push(name + ' (' + detail + ')');
          tavolin.console.log('check ' + name + ': FAIL - ' + detail);
        }
      }
      tavolin.console.log(failed.length
        ? 'SELF-TEST: FAIL ' + failed.length + '/' + checks.length + ' failed: ' + failed.join('; ')
        : 'SELF-TEST: PASS ' + checks.length + '/' + checks.length);
    },
    // A verdict without checks, for pages that test across navigations.
    report(passed, detail) {
      tavolin.ready().then(() => tavolin.console.log('SELF-TEST: ' + (passed ? 'PASS ' : 'FAIL ') + detail));
    },
  };
})();
