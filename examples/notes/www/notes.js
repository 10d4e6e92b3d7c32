// Calls the app's own service, Notes, whose module config.xml names. Declared, a config.xml
// without its feature fails with the line to add.
tavolin.declareServices({ Notes: { className: 'Notes', library: 'plugins/libnotes.so' } });

function summarize(text) {
  return new Promise((resolve, reject) => tavolin.exec(resolve, reject, 'Notes', 'summarize', [text]));
}

async function show() {
  const output = document.getElementById('summary');
  try {
    const { title, words } = await summarize(document.getElementById('note').value);
    output.textContent = '"' + title + '", ' + words + ' words';
  } catch (error) {
    output.textContent = 'Notes failed: ' + error;
  }
}

// Under the launcher's --self-test, the page checks its service's answer and says so.
async function selfTest() {
  try {
    const answer = await summarize('Groceries\nbread, milk and three apples');
    const pass = answer.title === 'Groceries' && answer.words === 6;
    tavolin.console.log('SELF-TEST: ' + (pass ? 'PASS' : 'FAIL') + ' summary ' + JSON.stringify(answer));
  } catch (error) {
    tavolin.console.log('SELF-TEST: FAIL ' + error);
  }
}

document.getElementById('summarize').addEventListener('click', show);
tavolin.ready().then(() => (window.TVL_SELF_TEST ? selfTest() : show()));
