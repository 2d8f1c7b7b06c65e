#include "library/db/db_thread.h"

TDbThread::TDbThread(const QString &AName)
{
    setObjectName(AName);
    start();
}

TDbThread::~TDbThread()
{
    {
        QMutexLocker lock(&FLock);
        FStopping = true;
    }
    FWake.wakeAll();
    wait();
}

void TDbThread::Enqueue(std::function<void()> AFunc)
{
    QMutexLocker lock(&FLock);
    FQueue.push_back(std::move(AFunc));
    FWake.wakeOne();
}

void TDbThread::run()
{
    for (;;) {
        std::function<void()> f;
        {
            QMutexLocker lock(&FLock);
            while (FQueue.empty() && !FStopping)
                FWake.wait(&FLock);
            if (FQueue.empty())
                return;
            f = std::move(FQueue.front());
            FQueue.pop_front();
        }
        f(); // closures catch their own exceptions (Call keeps them in its future)
    }
}
